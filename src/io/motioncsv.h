// SPDX-License-Identifier: GPL-3.0-or-later
// The plot's samples as CSV text, without Qt: the caller supplies the sink.
#pragma once

#include "outputsink.h"

namespace kvelta {

class MotionRecord;

// A header line, then one line per held sample, oldest first: time, ωx, ωy, ωz, 2E, |L|²,
// comma-separated, with "." decimals whatever the locale and as many digits as it takes to
// read back the same doubles. Returns false as soon as the sink fails.
bool writeMotionCsv(const MotionRecord &record, const OutputSink &sink);

} // namespace kvelta
