// SPDX-License-Identifier: GPL-3.0-or-later
// What the files of the 3D view (glwidget*.cpp) share among
// themselves; nothing outside the view includes it.
#pragma once

#include "axiscolours.h"

namespace kvelta {
namespace view {

// The tick of a running motion, and the zoom that Space (on a stopped view) and a new view start at.
const int kTickMs = 4;
const float kResetZoom = 0.7f;

using kvelta::kAxisColours; // axiscolours.h
// The colours of the two vectors.
const float kMomentumColour[4] = {1.0f, 0.9f, 0.1f, 1.0f};
const float kOmegaColour[4] = {1.0f, 0.2f, 1.0f, 1.0f};

inline void loadIdentity(double *m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

} // namespace view
} // namespace kvelta
