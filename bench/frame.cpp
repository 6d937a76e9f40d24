// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <qcustomplot.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "glwidget.h"
#include "minimal_view.h"
#include "motionrecord.h"
#include "objreader.h"
#include "plotwindow.h"
#include "rigidbody.h"
#include "traceexport.h"

#include "benchcommon.h"

namespace bench {

// ---- 2. frame ------------------------------------------------------------------------------

// A wandering path on the unit sphere with small steps, like a tumbling axis sampled once per
// frame; the three axes get different phases.
void fillTraces(GLWidget *view)
{
    double *buffers[3] = {view->xLines, view->yLines, view->zLines};
    for (int axis = 0; axis < 3; ++axis) {
        double *b = buffers[axis];
        if (!b) continue;
        for (int k = 0; k < kTraceCapacity; ++k) {
            const double spin = 0.02 * k + 2.1 * axis;
            const double tilt = 1.2 + 0.6 * std::sin(0.00031 * k + axis);
            b[3 * k] = std::sin(tilt) * std::cos(spin);
            b[3 * k + 1] = std::cos(tilt);
            b[3 * k + 2] = std::sin(tilt) * std::sin(spin);
        }
    }
}

void setTraceLength(GLWidget *view, int points)
{
    view->xLinesEnd = view->yLinesEnd = view->zLinesEnd = 2 + 3 * points;
}

// Frames of the view and of the minimal view, measured in alternating batches.
void pairedPaint(GLWidget *view, QOpenGLWidget *minimal, int batches, int perBatch, double &viewNs, double &minimalNs)
{
    std::vector<double> a, b;
    for (int i = 0; i < batches; ++i) {
        // The window being measured is raised, so that neither is clipped by the other.
        view->raise();
        processEventsFor(20);
        for (int j = 0; j < perBatch; ++j) a.push_back(paintNs(view));
        minimal->raise();
        processEventsFor(20);
        for (int j = 0; j < perBatch; ++j) b.push_back(paintNs(minimal));
    }
    viewNs = median(a);
    minimalNs = median(b);
}

// Frames of two views in alternating batches, each frame after its view's step.
template <typename StepA, typename StepB>
void pairedFrames(QOpenGLWidget *va, StepA stepA, QOpenGLWidget *vb, StepB stepB, int batches, int perBatch,
                  double &aNs, double &bNs)
{
    std::vector<double> a, b;
    for (int i = 0; i < batches; ++i) {
        va->raise();
        processEventsFor(20);
        for (int j = 0; j < perBatch; ++j) {
            stepA();
            a.push_back(paintNs(va));
        }
        vb->raise();
        processEventsFor(20);
        for (int j = 0; j < perBatch; ++j) {
            stepB();
            b.push_back(paintNs(vb));
        }
    }
    aNs = median(a);
    bNs = median(b);
}

// The body turned a little further at every call, as between two ticks of a run, so that
// every frame records a real segment.
void turnBody(GLWidget *view)
{
    static double angle = 0;
    angle += 0.7;
    const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double ax[3] = {0.267261, 0.534522, 0.801784}; // (1, 2, 3) normalised
    double *m = view->bodyMatrix;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) {
            const double d = row == col ? 1.0 : 0.0;
            double e = 0; // the cross-product part of the rotation
            if (row != col) {
                const int k = 3 - row - col;
                const double sign = ((col - row + 3) % 3 == 1) ? -1.0 : 1.0;
                e = sign * ax[k];
            }
            m[4 * col + row] = ax[row] * ax[col] * (1 - c) + d * c + e * s;
        }
}

// The trace strips alone, in the GL state that paintGL leaves (lighting on), drawn as the view
// draws them from the double buffers through client-side arrays, beside two prototypes of a
// cheaper full redraw: float copies in a buffer object (uploading only the newest point of each
// trace per frame) and float copies as client-side arrays.
void benchTraceDrawing(GLWidget *view)
{
    progress("trace strips alone: doubles, a float buffer object, float client arrays");
    view->makeCurrent();
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    const int n = kTraceCapacity;
    const double *buffers[3] = {view->xLines, view->yLines, view->zLines};
    std::vector<float> floats(std::size_t(9) * n);
    for (int a = 0; a < 3; ++a)
        for (std::size_t i = 0; i < std::size_t(3) * n; ++i) floats[std::size_t(3) * n * a + i] = float(buffers[a][i]);
    GLuint vbo = 0;
    gl->glGenBuffers(1, &vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats.size() * sizeof(float)), floats.data(), GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    const float colours[3][3] = {{1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.3f}, {0.3f, 0.3f, 1.0f}};

    auto drawAsNow = [&] {
        const long long t0 = nowNs();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int a = 0; a < 3; ++a) {
            glColor3fv(colours[a]);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            glNormalPointer(GL_DOUBLE, 0, buffers[a]);
            glVertexPointer(3, GL_DOUBLE, 0, buffers[a]);
            glDrawArrays(GL_LINE_STRIP, 0, n);
        }
        glFinish();
        return double(nowNs() - t0);
    };
    auto drawFromBuffer = [&] {
        const long long t0 = nowNs();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        for (int a = 0; a < 3; ++a) {
            const std::size_t first = std::size_t(3) * n * a;
            // The frame's new point: one small upload per trace.
            gl->glBufferSubData(GL_ARRAY_BUFFER, GLintptr((first + std::size_t(3) * (n - 1)) * sizeof(float)),
                                3 * sizeof(float), &floats[first + std::size_t(3) * (n - 1)]);
            glColor3fv(colours[a]);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void *>(first * sizeof(float)));
            glVertexPointer(3, GL_FLOAT, 0, reinterpret_cast<const void *>(first * sizeof(float)));
            glDrawArrays(GL_LINE_STRIP, 0, n);
        }
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
        return double(nowNs() - t0);
    };
    auto drawFloatArrays = [&] {
        const long long t0 = nowNs();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int a = 0; a < 3; ++a) {
            const float *p = floats.data() + std::size_t(3) * n * a;
            glColor3fv(colours[a]);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            glNormalPointer(GL_FLOAT, 0, p);
            glVertexPointer(3, GL_FLOAT, 0, p);
            glDrawArrays(GL_LINE_STRIP, 0, n);
        }
        glFinish();
        return double(nowNs() - t0);
    };
    std::vector<double> now, proto, flo;
    for (int i = 0; i < 3; ++i) {
        now.push_back(drawAsNow());
        proto.push_back(drawFromBuffer());
        flo.push_back(drawFloatArrays());
    }
    gl->glDeleteBuffers(1, &vbo);
    const double a = median(now), b = median(proto), c = median(flo);
    addRow("2g", "3 trace strips of 1,666,666 points alone, as drawn (double client arrays)", num(a / 1e6, 1) + " ms",
           num(b / 1e6, 1) + " ms (prototype: float buffer object)", ratioText(a, b), "report", "report");
    addRow("2h", "the same strips alone, as drawn (double client arrays)", num(a / 1e6, 1) + " ms",
           num(c / 1e6, 1) + " ms (prototype: float client arrays)", ratioText(a, c), "report", "report");
}

void benchFrame(GLWidget *view, QOpenGLWidget *minimal)
{
    progress("frame");
    loadBody(view);
    double sceneNs, minimalNs;
    pairedPaint(view, minimal, 10, 20, sceneNs, minimalNs);
    addRow("2a", "frame: default scene (cylinder, arrows, ellipsoid)", num(sceneNs / 1e6, 2) + " ms",
           num(minimalNs / 1e6, 2) + " ms (QOpenGLWidget, one GLU sphere)", ratioText(sceneNs, minimalNs), "≤ 1.5×",
           verdict(sceneNs <= 1.5 * minimalNs));

    // The reference for the trace frames: a second view of the same size and scene whose traces
    // are cleared before every frame, so each frame records one point and draws nothing of it.
    GLWidget *empty = new GLWidget("cylinder.obj", QString());
    loadBody(empty);
    showAndWait(empty, 0, 0);
    empty->drawLines = true;
    auto emptyStep = [empty] {
        turnBody(empty);
        setTraceLength(empty, 0);
    };

    fillTraces(view);
    view->drawLines = true;
    view->drawX = view->drawY = view->drawZ = true;
    // Still view, traces recording: one point per trace and frame, as in a run.
    struct Case {
        const char *id;
        int points;
        int batches, perBatch;
    };
    const Case cases[] = {{"2b", 10000, 6, 10}, {"2c", 100000, 6, 10}, {"2d", kTraceCapacity - 400, 6, 10}};
    for (const Case &c : cases) {
        progress("still frame with traces of %d points", c.points);
        setTraceLength(view, c.points);
        settleTraces(view); // the frames after the jump in length fill the layer anew
        double tracesNs, refNs;
        pairedFrames(
            view, [view] { turnBody(view); }, empty, emptyStep, c.batches, c.perBatch, tracesNs, refNs);
        const int full = c.points >= kTraceCapacity - 400 ? kTraceCapacity : c.points;
        addRow(c.id, "frame, view still: default scene + 3 traces of " + grouped(full) + " points, recording",
               num(tracesNs / 1e6, 2) + " ms", num(refNs / 1e6, 2) + " ms (same, traces empty)",
               ratioText(tracesNs, refNs), "≤ 1.5×", verdict(tracesNs <= 1.5 * refNs));
    }

    // Turning at full length: every frame draws the traces from their simplified copies (the
    // long-recordings rows 2t); the reference is the frame as drawn before the layer existed,
    // every point straight to the screen.
    progress("turning frame with full traces");
    setTraceLength(view, kTraceCapacity - 100);
    settleTraces(view);
    auto turnView = [view] {
        // What a Y key press does to the view between two frames.
        const double a = 2 * M_PI / 180, c = std::cos(a), s = std::sin(a);
        double *m = view->viewMatrix;
        for (int col = 0; col < 4; ++col) {
            const double x = m[4 * col], z = m[4 * col + 2];
            m[4 * col] = c * x + s * z;
            m[4 * col + 2] = -s * x + c * z;
        }
    };
    double turningNs = 0, directNs = 0;
    {
        // Frame by frame in alternation, so that a busy machine weighs on both sides alike.
        std::vector<double> a, b;
        for (int i = 0; i < 6; ++i) {
            view->traceLayer().enabled = true;
            turnView();
            a.push_back(paintNs(view));
            view->traceLayer().enabled = false;
            turnView();
            b.push_back(paintNs(view));
        }
        view->traceLayer().enabled = true;
        turningNs = median(a);
        directNs = median(b);
    }
    addRow("2e", "frame, view turning: default scene + 3 traces of 1,666,666 points", num(turningNs / 1e6, 2) + " ms",
           num(directNs / 1e6, 2) + " ms (full redraw straight to the screen, as before the layer)",
           ratioText(turningNs, directNs), "≤ 1.0×", verdict(turningNs <= directNs));

    // Memory of the layer: one colour and one depth buffer of 4 bytes a pixel each, at most the
    // size of the (square) viewport.
    paintNs(view);
    // With long traces brought to rest, the preview of the simplified copies is a second pair.
    const double layerBytes =
        8.0 * view->traceLayer().width() * view->traceLayer().height() * (view->traceLayer().holdsPreview() ? 2 : 1);
    const int side = std::max(view->width(), view->height());
    const double viewportBytes = 8.0 * side * side;
    addRow("2f",
           "trace layer memory (colour + depth, " + QString::number(view->traceLayer().width()) + "×"
               + QString::number(view->traceLayer().height())
               + (view->traceLayer().holdsPreview() ? ", with the preview" : "") + ")",
           num(layerBytes / 1e6, 2) + " MB",
           num(viewportBytes / 1e6, 2) + " MB (one viewport-sized colour + depth pair)",
           ratioText(layerBytes, viewportBytes), "≤ 2.0×", verdict(layerBytes <= 2 * viewportBytes));

    delete empty;
    setTraceLength(view, kTraceCapacity);
    benchTraceDrawing(view);
}

} // namespace bench
