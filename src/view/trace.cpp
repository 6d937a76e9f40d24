// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace.h"

#include <new>

namespace kvelta {

namespace {
double *allocate()
{
    return new (std::nothrow) double[Trace::kDoubles];
}
} // namespace

Trace::Trace() : points(allocate()) {}

Trace::~Trace()
{
    delete[] points;
}

void Trace::clear()
{
    end = 2;
    delete[] points;
    points = allocate();
}

TraceStrip Trace::record(const double *axis, bool record)
{
    TraceStrip strip;
    if (!points) return strip; // nothing could be recorded, nothing is drawn
    strip.endBefore = end;
    int count;
    if (record && end <= kDoubles - 3) {
        points[end - 2] = -axis[0];
        points[end - 1] = -axis[1];
        points[end] = -axis[2];
        count = (end + 1) / 3;
        end += 3;
    } else {
        // Full, or not recording (between paints): keep showing what was recorded.
        count = (end - 2) / 3;
    }
    strip.on = true;
    strip.points = points;
    strip.count = count;
    strip.endAfter = end;
    return strip;
}

} // namespace kvelta
