// SPDX-License-Identifier: GPL-3.0-or-later
// Off-screen layer for the axis traces: what the traces have drawn so far is kept in a
// framebuffer object of the view's GL context, and a paint adds only the segments recorded since
// the previous one, then copies the layer into the frame. A frame thus costs the same however
// long the traces are, as long as nothing that shapes the trace pixels has changed.
//
// The layer knows nothing about the widget: it works on the current context with the current GL
// state (matrices, lighting, line width, clear colour, viewport) and is told which framebuffer to
// draw into, so the same code serves a window's own framebuffer and a widget's framebuffer object.
#pragma once

#include <QtGui/qopengl.h>

#include <array>
#include <cstddef>

namespace kvelta {

// One trace as the view records it: three doubles per point, each point also its own normal.
struct TraceStrip {
    bool on = false; // recorded and drawn in this frame
    const double *points = nullptr;
    int count = 0;     // points to draw, from the first
    int endBefore = 0; // the trace's end index as found before this frame recorded
    int endAfter = 0;  // and after
    float r = 0, g = 0, b = 0;
};

// The framebuffer the frame is drawn into.
struct TraceTarget {
    GLuint framebuffer = 0;
    int width = 0, height = 0; // in pixels
    // Mesa keeps a window's own framebuffer with its rows top down, a framebuffer object bottom
    // up, and rasterises in that row order: a layer that is to match a window to the pixel draws
    // upside down and is copied back flipped.
    bool rowsTopDown = false;
};

class TraceLayer
{
public:
    static const int kTraces = 3;
    // State outside the GL that the caller wants compared too (its own view matrix, colours,
    // switches); any change of it means one full redraw.
    static const int kCallerKeySize = 32;
    using CallerKey = std::array<double, kCallerKeySize>;

    // Draws the traces into the framebuffer of target, which must be bound, in the order X, Y, Z.
    // With useLayer false, or where the GL cannot keep a layer, all is drawn straight into it,
    // exactly as without a layer. Leaves the target bound for drawing and reading.
    void paint(const TraceStrip (&strips)[kTraces], const CallerKey &callerKey, const TraceTarget &target,
               bool useLayer);

    // Deletes the layer's GL objects; the context that made them must be current.
    void release();

    // Drawing everything at every paint, as without a layer (for measurements and comparisons).
    bool enabled = true;

    // For tests and measurements.
    int width() const { return layerWidth; }
    int height() const { return layerHeight; }
    bool holdsGLObjects() const { return fbo != 0; }
    int fullRedraws() const { return fullCount; }
    long long segmentsDrawn() const { return segmentCount; }

private:
    static const int kGLKeySize = 64;
    using GLKey = std::array<double, kGLKeySize>;

    struct Drawn {
        bool on = false;
        const double *points = nullptr;
        int count = 0;
        int endAfter = 0;
        double last[3] = {0, 0, 0}; // the newest point drawn, to notice it rewritten
        float r = 0, g = 0, b = 0;
    };

    bool allocate(int w, int h);
    void readGLKey(GLKey &key) const;
    void drawDirect(const TraceStrip (&strips)[kTraces]);
    void drawRange(const TraceStrip &s, int first);
    void drawIntoLayer(const TraceStrip (&strips)[kTraces], bool full);
    bool reusable(const TraceStrip &s, const Drawn &d) const;
    void remember(const TraceStrip (&strips)[kTraces]);

    GLuint fbo = 0, colourBuffer = 0, depthBuffer = 0;
    int layerWidth = 0, layerHeight = 0;
    bool hasStencil = false;
    bool unusable = false;    // the GL refused the layer: draw directly until released
    bool checkedBlit = false; // the first copy of a new layer is checked for errors
    bool valid = false;       // the layer holds the traces of the state below
    bool seenState = false;   // the state below is that of the previous frame
    GLuint lastTarget = 0;
    int lastWidth = 0, lastHeight = 0;
    bool flipped = false; // drawn upside down, for a target with its rows top down
    CallerKey lastCallerKey{};
    GLKey lastGLKey{};
    Drawn drawn[kTraces];
    int fullCount = 0;
    long long segmentCount = 0;
};

} // namespace kvelta
