// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a file of the user's is written: to a temporary file beside it, renamed over it
// only once everything is written, so that a full disk, a failed write or a crash never leaves
// half a file in place of a good one. A folder that takes no new files (so no temporary file)
// but holds a file the user may write gets that file written in place instead.
#pragma once

#include <QString>

#include <functional>

#include "outputsink.h"

class QIODevice;

namespace kvelta {

// Writes path through write, which gets the open device and returns false when its writing
// failed. Returns true when the file is complete on disk; on false the old file is untouched and
// nothing of the new one is left. The caller says "Can't write to …" in its own words.
bool saveAtomically(const QString &path, const std::function<bool(QIODevice &)> &write);

// The same for a writer that produces its text through a sink.
bool saveAtomically(const QString &path, const std::function<bool(const OutputSink &)> &write);

} // namespace kvelta
