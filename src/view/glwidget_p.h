// SPDX-License-Identifier: GPL-3.0-or-later
// What the files of the 3D view (glwidget.cpp, glwidget_draw.cpp, glwidget_input.cpp) share among
// themselves; nothing outside the view includes it.
#pragma once

namespace kvelta {
namespace view {

// The tick of a running motion, and the zoom that Space (on a stopped view) and a new view start at.
const int kTickMs = 4;
const float kResetZoom = 0.7f;

inline void loadIdentity(double *m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

} // namespace view
} // namespace kvelta
