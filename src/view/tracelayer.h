// SPDX-License-Identifier: GPL-3.0-or-later
// Off-screen layer for the axis traces: what the traces have drawn so far is kept in a
// framebuffer object of the view's GL context, and a paint adds only the segments recorded since
// the previous one, then copies the layer into the frame. A frame thus costs the same however
// long the traces are, as long as nothing that shapes the trace pixels has changed.
//
// Long traces cost as much to draw again as their length, which every frame of a turning view
// would. The layer keeps a simplified copy of each trace, within half a pixel of every point
// (TraceSimplifier), and draws that while the view changes from frame to frame, into a preview
// framebuffer copied into the frame. When the view comes to rest the frames show that preview
// while the layer fills itself anew in slices over the following paints (and between them, in
// refine()), and show the exact traces again once it holds them all.
//
// The layer knows nothing about the widget: it works on the current context with the current GL
// state (matrices, lighting, line width, clear colour, viewport) and is told which framebuffer to
// draw into, so the same code serves a window's own framebuffer and a widget's framebuffer object.
#pragma once

#include <QtGui/qopengl.h>

#include <array>
#include <cstddef>

#include "tracesimplify.h"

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

    // Goes on between paints, with the state of the last paint set up as for drawing the traces
    // and the same strips (nothing recorded since): fills the layer when that paint showed the
    // copies, and feeds copies that lag behind. True while there is more to do; once it returns
    // false, the next paint shows the exact traces.
    bool refine(const TraceStrip (&strips)[kTraces], const CallerKey &callerKey, const TraceTarget &target);
    // The layer is being filled over several paints.
    bool refining() const { return refillActive; }
    // The last paint on screen drew the copies, not the exact traces.
    bool approximate() const { return showingCopies; }
    // Work left for refine(): a frame of copies to be made exact, or copies to be fed.
    bool pending() const { return refillActive || showingCopies || !copiesDone; }

    // Deletes the layer's GL objects; the context that made them must be current.
    void release();

    // Drawing everything at every paint, as without a layer (for measurements and comparisons).
    bool enabled = true;
    // Traces of more points than this, all together, are drawn from their simplified copies while
    // the view changes, and filled into the layer over several paints when it rests; shorter ones
    // are drawn in full at once (3,000 points a trace cost about one empty frame with software GL).
    int directLimit = 9000;
    // Time a paint may spend filling the layer (with software GL a frame of the scene alone takes
    // about 3 ms, and a frame at rest should cost no more than three of those), and refine() between
    // paints; and feeding the copies with the points that they lack (after a jump in length, or
    // at a new viewport size).
    double refillMsPerPaint = 3;
    double refillMsBetweenPaints = 16;
    double feedMsPerPaint = 2;

    // For tests and measurements.
    int width() const { return layerWidth; }
    int height() const { return layerHeight; }
    bool holdsGLObjects() const { return fbo != 0; }
    bool holdsPreview() const { return previewFbo != 0; }
    int fullRedraws() const { return fullCount; }
    long long segmentsDrawn() const { return segmentCount; }
    // Frames drawn from the simplified copies, and the copies themselves.
    int simplifiedFrames() const { return simplifiedCount; }
    const TraceSimplifier &copy(int trace) const { return shown[trace].simplified; }
    std::size_t copyBytes() const;
    // Whether each switched-on trace's copy holds all its points (at the current tolerance).
    bool copiesComplete() const { return copiesDone; }

private:
    static const int kGLKeySize = 64;
    using GLKey = std::array<double, kGLKeySize>;

    struct Drawn {
        bool on = false;
        const double *points = nullptr;
        int count = 0;
        int endAfter = 0;
        // The newest point drawn, to notice it rewritten: raw bytes, compared bit for bit.
        double last[3] = {0, 0, 0};
        float r = 0, g = 0, b = 0;
    };

    bool allocate(int w, int h);
    // The layer at this size, made anew (`made`) if it was not; false where the GL refuses it.
    bool ensureLayer(int w, int h, bool &made);
    // Clears the bound framebuffer's colour, depth and stencil.
    void clearBound();
    void readGLKey(GLKey &key) const;
    void drawDirect(const TraceStrip (&strips)[kTraces]);
    void drawRange(const TraceStrip &s, int first);
    void drawPoints(const double *points, int first, int last, float r, float g, float b);
    void drawIntoLayer(const TraceStrip (&strips)[kTraces], bool full);
    bool reusable(const TraceStrip &s, const Drawn &d) const;
    void remember(const TraceStrip (&strips)[kTraces]);
    void rememberIn(Drawn (&into)[kTraces], const TraceStrip (&strips)[kTraces]) const;
    bool sameAsLastPaint(const CallerKey &callerKey, const GLKey &glKey, const TraceTarget &target) const;
    bool makeFramebuffer(int w, int h, GLuint &framebuffer, GLuint &colour, GLuint &depth);
    void blitInto(GLuint from, const TraceTarget &target);
    void beginLayerDrawing(GLuint framebuffer = 0); // 0: the layer's
    void endLayerDrawing(GLuint target);
    // The simplified copies.
    bool large(const TraceStrip (&strips)[kTraces]) const;
    void feedCopies(const TraceStrip (&strips)[kTraces], double budgetMs);
    void drawCopies(const TraceStrip (&strips)[kTraces]);
    // Filling the layer in slices.
    void startRefill(const TraceStrip (&strips)[kTraces]);
    bool refillCompatible(const TraceStrip (&strips)[kTraces]) const;
    void refillSlice(double budgetMs);
    // The preview: the copies drawn once into a framebuffer of the layer's size.
    bool previewCompatible(const TraceStrip (&strips)[kTraces]) const;
    bool drawPreview(const TraceStrip (&strips)[kTraces], const TraceTarget &target);
    bool showPreview(const TraceStrip (&strips)[kTraces], const TraceTarget &target);

    GLuint fbo = 0, colourBuffer = 0, depthBuffer = 0;
    GLenum layerDepthFormat = 0;
    // While the layer is filled over several paints, the frames show the copies drawn once into
    // this framebuffer of the layer's size, and the segments recorded since.
    GLuint previewFbo = 0, previewColour = 0, previewDepth = 0;
    bool previewValid = false;
    Drawn previewDrawn[kTraces];
    int layerWidth = 0, layerHeight = 0; // of both framebuffers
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

    // A simplified copy, with the buffer it was fed from and the newest point fed, to notice a
    // rewrite. At a new tolerance the next copies are built beside the shown ones and take over
    // when they hold every point.
    struct Copy {
        TraceSimplifier simplified;
        const double *source = nullptr;
        double last[3] = {0, 0, 0}; // raw bytes, as in Drawn
    };
    static bool sync(Copy &c, const TraceStrip &s, double tolerance);
    Copy shown[kTraces], next[kTraces];
    double shownTolerance = 0, nextTolerance = 0; // 0: none yet
    bool rebuilding = false;
    bool copiesDone = true;
    bool copiesUsable = false; // the last paint's matrices let a distance in pixels be bounded
    int simplifiedCount = 0;
    bool showingCopies = false;
    GLint savedViewport[4] = {0, 0, 0, 0};
    GLdouble savedProjection[16] = {};

    // The refill: what it draws (the strips as it began), and how far it has come.
    bool refillActive = false;
    bool refillClear = false; // the layer is still to be cleared for it
    Drawn refillBase[kTraces];
    int refillTrace = 0, refillNext = 0;
    double refillNsPerPoint = 100; // measured as it goes
};

} // namespace kvelta
