// SPDX-License-Identifier: GPL-3.0-or-later
// Writing axis traces as OBJ polylines, without Qt: the caller supplies the sink.
#pragma once

#include "outputsink.h"

namespace kvelta {

struct TraceRef {
    const char *name;     // object name, e.g. "XLine"
    const double *points; // x y z per point; may be null for a trace without buffer
    int end;              // index of the last double of the next free slot (2 when empty)
    bool on;              // only switched-on traces are written
};

// Writes the header, then one "o" section per switched-on trace with its "v" lines
// (six decimals, "." whatever the locale) and "f a b" lines numbered through the file.
// Returns false as soon as the sink fails.
bool writeTraceObj(const TraceRef (&traces)[3], const OutputSink &sink);

} // namespace kvelta
