// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the body's X, Y and Z axes wherever an axis is drawn: the triad's arrows, the
// three traces and the ghost in the 3D view, the ω curves of the plot and the axes of the phase
// portrait. (The status bar's ω readouts name theirs, red, green and blue, in their HTML.)
#pragma once

#include <QColor>

namespace kvelta {

constexpr float kAxisColours[3][4] = {
    {1.0f, 0.3f, 0.3f, 1.0f},
    {0.3f, 1.0f, 0.3f, 1.0f},
    {0.3f, 0.3f, 1.0f, 1.0f},
};

inline QColor axisColour(int axis)
{
    return QColor::fromRgbF(kAxisColours[axis][0], kAxisColours[axis][1], kAxisColours[axis][2]);
}

} // namespace kvelta
