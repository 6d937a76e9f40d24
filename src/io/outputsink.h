// SPDX-License-Identifier: GPL-3.0-or-later
// Where the writers of the file formats put their text, without Qt: the caller supplies the sink
// (a file being saved, a buffer, a counter).
#pragma once

#include <cstddef>
#include <functional>

namespace kvelta {

// Receives the text in large blocks; returns false when it could not take a block.
using OutputSink = std::function<bool(const char *data, std::size_t size)>;

} // namespace kvelta
