// SPDX-License-Identifier: GPL-3.0-or-later
// Small drawables of the 3D view beside the trace layer (tracelayer.h): each is handed what it
// draws and draws it into the current GL context with the fixed-function pipeline; none reads
// the view's own state.
#pragma once

#include <qopengl.h>

#include "poinsot.h"

namespace kvelta {

// The colours of Poinsot's construction, also shown by the view's legend.
constexpr GLfloat kPolhodeColour[4] = {0.25f, 0.95f, 1.0f, 1.0f};
constexpr GLfloat kHerpolhodeColour[4] = {1.0f, 0.6f, 0.15f, 1.0f};
constexpr GLfloat kPlaneColour[4] = {0.55f, 0.65f, 0.85f, 0.2f};
constexpr GLfloat kGridColour[4] = {0.75f, 0.85f, 1.0f, 0.3f};
constexpr GLfloat kContactColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Poinsot's construction at one moment: the polhode on the energy ellipsoid in the body frame,
// the invariable plane with its grid and the herpolhode recorded on it in the lab frame.
struct PoinsotDrawable {
    Vector3 moments;
    PoinsotFrame frame;           // valid
    const double *viewMatrix;     // the lab frame's modelview, GL layout
    const HerpolhodeTrail *trail; // the herpolhode so far
    float lineWidth;              // of the traces; the curves are drawn a pixel wider

    // With the body's modelview current, before the translucent ellipsoid: the polhode, and the
    // plane when it lies beyond the ellipsoid, so that the ellipsoid's shell veils them.
    static void drawBehind(const PoinsotDrawable &scene);
    // Last, over the ellipsoid: the plane when it lies before it.
    static void drawInFront(const PoinsotDrawable &scene);
};

// The exact motion's orientation as a faint triad over the body, in the axis colours.
struct GhostDrawable {
    // viewMatrix and ghostMatrix in GL layout; zoom as the triad's, so that the lines are as long
    // as its arrows.
    static void draw(const double *viewMatrix, const double *ghostMatrix, float zoom);
};

} // namespace kvelta
