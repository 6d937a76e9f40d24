// SPDX-License-Identifier: GPL-3.0-or-later
// One axis trace: the path the tip of a body axis has drawn, one point per paint. The view keeps
// three, one per axis, and hands them to the trace layer to draw and to the OBJ export to write.
#pragma once

#include "tracelayer.h"
#include "traceexport.h"

namespace kvelta {

class Trace
{
public:
    // 40,000,000 bytes of doubles, three doubles per point.
    static const int kDoubles = 5000000;

    Trace();
    ~Trace();
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

    // x y z per point; the point before `end` ends at end. Allocated once at full size and left
    // uninitialised, so that recording never allocates; null when that memory could not be had.
    double *points;
    int end = 2; // the index of the last double of the next free slot (2 when empty)

    // Forgets the points and gives their memory back (a fresh block is untouched, so it costs
    // nothing until recorded into).
    void clear();
    // With record, appends the point opposite to axis (the tip the trace follows) while there is
    // room; either way the strip that draws the trace as it is now.
    TraceStrip record(const double *axis, bool record);
    TraceRef ref(const char *name, bool on) const { return {name, points, end, on}; }
};

} // namespace kvelta
