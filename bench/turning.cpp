// SPDX-License-Identifier: GPL-3.0-or-later
// Group 2, long recordings: the view turned with long traces (drawn from their simplified
// copies), and brought to rest (the layer filled again over the following frames).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "glwidget.h"
#include "tracesimplify.h"

#include "../tests/tracepaths.h"

#include "benchcommon.h"

namespace bench {

namespace {

// What a Y key press does to the view between two frames.
void turnView(GLWidget *view)
{
    const double a = 2 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    double *m = view->viewMatrix;
    for (int col = 0; col < 4; ++col) {
        const double x = m[4 * col], z = m[4 * col + 2];
        m[4 * col] = c * x + s * z;
        m[4 * col + 2] = -s * x + c * z;
    }
}

// Pixels whose colours differ by more than `levels` in some channel.
long long differingPixels(const QImage &a, const QImage &b, int levels)
{
    if (a.size() != b.size()) return -1;
    long long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                 > levels;
        }
    return n;
}

// The view's last frame, and the same frame drawn in full without the layer: the traces are set
// back by the point that frame recorded, which the full paint records again (the body is not
// turned in between).
void lastAndFull(GLWidget *view, QImage &last, QImage &full)
{
    last = view->grabFrameBuffer();
    view->xLinesEnd -= 3;
    view->yLinesEnd -= 3;
    view->zLinesEnd -= 3;
    view->traceLayer().enabled = false;
    paintNs(view);
    full = view->grabFrameBuffer();
    view->traceLayer().enabled = true;
}

// Frames of the view and of the reference in alternating batches, each after its own step;
// the medians of both.
void alternate(GLWidget *view, const std::function<void()> &step, GLWidget *reference,
               const std::function<void()> &referenceStep, double &viewNs, double &referenceNs)
{
    std::vector<double> a, b;
    for (int i = 0; i < 6; ++i) {
        view->raise();
        processEventsFor(20);
        for (int j = 0; j < 10; ++j) {
            step();
            a.push_back(paintNs(view));
        }
        reference->raise();
        processEventsFor(20);
        for (int j = 0; j < 10; ++j) {
            referenceStep();
            b.push_back(paintNs(reference));
        }
    }
    viewNs = median(a);
    referenceNs = median(b);
}

// One turning frame of the view at rest, read back, against the same frame drawn in full.
void addPixelsOffRow(GLWidget *view, const QString &id, const QString &traces)
{
    settleTraces(view);
    turnView(view);
    paintNs(view);
    QImage turned, whole;
    lastAndFull(view, turned, whole);
    const long long off = differingPixels(turned, whole, 8);
    const double total = double(turned.width()) * turned.height();
    addRow(id, "turning frame (" + traces + ") against the full drawing: pixels off by more than 8 levels",
           num(100.0 * off / total, 2) + " %", grouped(off) + " of " + grouped((long long)total) + " px", "–", "≤ 1 %",
           verdict(off <= total / 100));
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

void settleTraces(GLWidget *view)
{
    kvelta::TraceLayer &layer = view->traceLayer();
    const double feed = layer.feedMsPerPaint;
    layer.feedMsPerPaint = 1e9; // the copies made in one go
    paintNs(view);
    layer.feedMsPerPaint = feed;
    for (int i = 0; i < 100000 && layer.pending(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (layer.pending()) paintNs(view);
    }
}

void benchTurning(GLWidget *view)
{
    progress("long recordings: turning and coming to rest");
    kvelta::TraceLayer &layer = view->traceLayer();
    // The reference: a view of the same size and scene whose traces are cleared before every
    // frame, turned like the view (turning rows) or still (still rows).
    GLWidget *empty = new GLWidget("cylinder.obj", QString());
    loadBody(empty);
    showAndWait(empty, 0, 0);
    empty->drawLines = true;
    auto emptyTurning = [empty] {
        turnBody(empty);
        turnView(empty);
        setTraceLength(empty, 0);
    };
    auto emptyStill = [empty] {
        turnBody(empty);
        setTraceLength(empty, 0);
    };

    fillTraces(view);
    view->drawLines = true;
    view->drawX = view->drawY = view->drawZ = true;

    // Turning frames at three lengths.
    struct Case {
        const char *id;
        int points;
    };
    const Case cases[] = {{"2t1", 10000}, {"2t2", 100000}, {"2t3", kTraceCapacity - 400}};
    for (const Case &c : cases) {
        progress("turning frame with traces of %d points", c.points);
        setTraceLength(view, c.points);
        settleTraces(view);
        double turningNs = 0, refNs = 0;
        alternate(
            view,
            [view] {
                turnBody(view);
                turnView(view);
            },
            empty, emptyTurning, turningNs, refNs);
        const int full = c.points >= kTraceCapacity - 400 ? kTraceCapacity : c.points;
        const QString copies = layer.simplifiedFrames() > 0 && c.points * 3 > layer.directLimit
                                   ? " (copies of " + grouped(layer.copy(0).vertexCount()) + ", "
                                         + grouped(layer.copy(1).vertexCount()) + ", "
                                         + grouped(layer.copy(2).vertexCount()) + " vertices)"
                                   : QString(" (drawn in full)");
        addRow(c.id, "frame, view turning: default scene + 3 traces of " + grouped(full) + " points" + copies,
               num(turningNs / 1e6, 2) + " ms", num(refNs / 1e6, 2) + " ms (same, traces empty, turning too)",
               ratioText(turningNs, refNs), "≤ 3×", verdict(turningNs <= 3 * refNs));
        // How far a turning frame is from the full drawing of the same view (2t4 at full length).
        progress("turning frame against the full drawing");
        if (c.points < kTraceCapacity - 400)
            addPixelsOffRow(view, QString(c.id) + "p", "traces of " + grouped(c.points) + " points");
        else
            addPixelsOffRow(view, "2t4", "full traces");
    }
    QImage last, full;

    // Coming to rest while the body runs: every frame records a point, the layer is filled in
    // slices within the frames. Room is left in the buffers for the points recorded meanwhile
    // (a full buffer records no more, and the full drawing would record one point too many).
    std::vector<double> still;
    for (int i = 0; i < 3 * 10; ++i) {
        emptyStill();
        still.push_back(paintNs(empty));
    }
    const double emptyStillNs = median(still);
    struct Rest {
        const char *slowestId, *timeId;
        int points;
    };
    const Rest rests[] = {{"2t5a", "2t6a", 100000}, {"2t5", "2t6", kTraceCapacity - 20000}};
    for (const Rest &r : rests) {
        progress("coming to rest, running, traces of %d points", r.points);
        setTraceLength(view, r.points);
        settleTraces(view);
        for (int i = 0; i < 5; ++i) {
            turnBody(view);
            turnView(view);
            paintNs(view);
        }
        std::vector<double> frames;
        const long long restStart = nowNs();
        while ((layer.approximate() || layer.refining()) && frames.size() < 19000) {
            turnBody(view);
            frames.push_back(paintNs(view));
        }
        const double restNs = double(nowNs() - restStart);
        lastAndFull(view, last, full);
        const long long runningOff = differingPixels(last, full, 0);
        const double slowest = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
        addRow(r.slowestId,
               "still frames after a turn, body running, traces of " + grouped(r.points) + " points: slowest of the "
                   + QString::number(frames.size()) + " until exact (median " + num(median(frames) / 1e6, 1)
                   + " ms, 9 in 10 under " + num(percentile(frames, 0.9) / 1e6, 1) + " ms)",
               num(slowest / 1e6, 2) + " ms", num(emptyStillNs / 1e6, 2) + " ms (still frame, traces empty)",
               ratioText(slowest, emptyStillNs), "≤ 3×", verdict(slowest <= 3 * emptyStillNs));
        addRow(r.timeId,
               "time from the end of a turn to the exact still view, body running, traces of " + grouped(r.points)
                   + " points (off pixels after)",
               num(restNs / 1e6, 0) + " ms (" + grouped(runningOff) + " px off)", "1000 ms", ratioText(restNs, 1e9),
               "≤ 1.0×, 0 px", verdict(restNs <= 1e9 && runningOff == 0));
    }
    setTraceLength(view, kTraceCapacity - 20000);

    // Coming to rest with the body stopped: no frames but the view's own between them.
    progress("coming to rest, stopped");
    settleTraces(view);
    for (int i = 0; i < 5; ++i) {
        turnView(view);
        paintNs(view);
    }
    const long long stopStart = nowNs();
    while (layer.pending() && nowNs() - stopStart < 60000000000LL)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double stoppedNs = double(nowNs() - stopStart);
    lastAndFull(view, last, full);
    const long long stoppedOff = differingPixels(last, full, 0);
    addRow("2t7", "time from the end of a turn to the exact still view, body stopped (off pixels after)",
           num(stoppedNs / 1e6, 0) + " ms (" + grouped(stoppedOff) + " px off)", "1000 ms", ratioText(stoppedNs, 1e9),
           "≤ 1.0×, 0 px", verdict(stoppedNs <= 1e9 && stoppedOff == 0));

    // The copies made from nothing, as at a new viewport size (in the view, over the paints and
    // between them while the copies before are still shown): processor time of this thread.
    {
        const long long t0 = threadCpuNs();
        const double *buffers[3] = {view->xLines, view->yLines, view->zLines};
        const double tolerance = kvelta::TraceSimplifier::toleranceForViewport(std::max(view->width(), view->height()));
        for (const double *b : buffers) {
            kvelta::TraceSimplifier s(tolerance);
            s.feed(b, kTraceCapacity - 400);
        }
        const double cpu = double(threadCpuNs() - t0);
        addRow("2t9", "simplified copies made from nothing: 3 traces of 1,666,266 points (CPU time)",
               num(cpu / 1e6, 0) + " ms", "–", "–", "report", "report");
    }

    // Memory of the copies against the trace buffers.
    const double copies = double(layer.copyBytes());
    const double buffers = 3.0 * GLWidget::kTraceDoubles * sizeof(double);
    addRow("2t8",
           "simplified copies of 3 traces of 1,666,666 points (" + grouped(layer.copy(0).vertexCount()) + ", "
               + grouped(layer.copy(1).vertexCount()) + ", " + grouped(layer.copy(2).vertexCount()) + " vertices)",
           num(copies / 1e6, 2) + " MB", num(buffers / 1e6, 0) + " MB (the three trace buffers)",
           num(100 * copies / buffers, 1) + " %", "≤ 10 %", verdict(copies <= 0.1 * buffers));

    // The same turning frame on a recording of the flip preset, 150,000 points a trace (ten
    // minutes of frames at 250 a second), the body left where it ended.
    progress("turning frame, a recorded flip of 150,000 points a trace");
    {
        const int n = 150000;
        const tracepaths::Flip flip = tracepaths::flip(n, 2);
        double *traces[3] = {view->xLines, view->yLines, view->zLines};
        for (int t = 0; t < 3; ++t) std::copy(flip.axes[t].begin(), flip.axes[t].end(), traces[t]);
        setTraceLength(view, n);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) view->bodyMatrix[4 * c + r] = flip.R[3 * r + c];
        settleTraces(view);
        double turningNs = 0, refNs = 0;
        alternate(
            view, [view] { turnView(view); }, empty, emptyTurning, turningNs, refNs);
        addRow("2u1",
               "frame, view turning: default scene + the flip recorded, 3 traces of 150,000 points (copies of "
                   + grouped(layer.copy(0).vertexCount()) + ", " + grouped(layer.copy(1).vertexCount()) + ", "
                   + grouped(layer.copy(2).vertexCount()) + " vertices)",
               num(turningNs / 1e6, 2) + " ms", num(refNs / 1e6, 2) + " ms (same, traces empty, turning too)",
               ratioText(turningNs, refNs), "≤ 3×", verdict(turningNs <= 3 * refNs));
        addPixelsOffRow(view, "2u2", "the flip recorded");
    }

    // The traces as the frame group leaves them for the groups after it: full, at rest.
    delete empty;
    fillTraces(view);
    setTraceLength(view, kTraceCapacity);
    settleTraces(view);
}

} // namespace bench
