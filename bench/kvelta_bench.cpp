// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the simulation view: the integrator tick, the frame, mesh loading, trace
// export and start-up. Prints one table. Every ratio compares two things measured in the same
// run, so a busy machine shifts both sides alike; every figure is a median of repeated runs.
//
// Cases that measure peak memory run in a fresh child process (this program started again
// with --mesh-case), so that one case's peak cannot hide another's.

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

QOpenGLWidget *createMinimalSphereView();

// Either view, repainted at once.
void repaintNow(QOpenGLWidget *view)
{
    if (auto *real = qobject_cast<GLWidget *>(view))
        real->updateGL();
    else if (auto *minimal = dynamic_cast<MinimalSphereView *>(view))
        minimal->updateGL();
}

namespace {

// ---- small tools ---------------------------------------------------------------------------

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the calling thread: unlike the wall clock it does not grow while other
// programs on a busy machine hold the processor. Used for work that runs in this thread alone.
long long threadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void progress(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void progress(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::fputs("[bench] ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

long long statusKb(const char *field)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    const std::size_t n = std::strlen(field);
    long long value = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::atoll(line + n + 1);
            break;
        }
    std::fclose(f);
    return value;
}

// Sets the peak resident size back to the current one, so that VmHWM afterwards is the peak
// of what follows alone.
bool resetPeakRss()
{
    std::FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

void processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Shows a view and waits until it is on screen and has painted at least once.
void showAndWait(QOpenGLWidget *view, int x, int y)
{
    view->move(x, y);
    view->resize(700, 600);
    view->show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (view->windowHandle() && view->windowHandle()->isExposed() && view->isValid()) break;
    }
    processEventsFor(100);
}

void finishGL(QOpenGLWidget *view)
{
    view->makeCurrent();
    glFinish();
}

// One synchronous repaint, until the GL has finished it.
double paintNs(QOpenGLWidget *view)
{
    const long long t0 = nowNs();
    repaintNow(view);
    finishGL(view);
    return double(nowNs() - t0);
}

// ---- the table -----------------------------------------------------------------------------

struct Row {
    QString id, what, value, reference, ratio, target, verdict;
};

std::vector<Row> rows;

QString num(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString grouped(long long v)
{
    QString s = QString::number(v);
    for (int i = s.size() - 3; i > (s.startsWith('-') ? 1 : 0); i -= 3) s.insert(i, ',');
    return s;
}

QString ratioText(double a, double b)
{
    return b > 0 ? num(a / b, 2) + QStringLiteral("×") : QStringLiteral("n/a");
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

void addRow(const QString &id, const QString &what, const QString &value, const QString &reference,
            const QString &ratio, const QString &target, const QString &verdictText)
{
    rows.push_back({id, what, value, reference, ratio, target, verdictText});
}

void printTable()
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
    const QStringList head = {QStringLiteral("#"),         QStringLiteral("Measure"), QStringLiteral("Measured"),
                              QStringLiteral("Reference"), QStringLiteral("Ratio"),   QStringLiteral("Target"),
                              QStringLiteral("Verdict")};
    std::vector<int> width;
    for (const QString &h : head) width.push_back(h.size());
    auto cells = [](const Row &r) {
        return QStringList{r.id, r.what, r.value, r.reference, r.ratio, r.target, r.verdict};
    };
    for (const Row &r : rows) {
        const QStringList c = cells(r);
        for (int i = 0; i < c.size(); ++i) width[i] = std::max(width[i], int(c[i].size()));
    }
    auto line = [&](const QStringList &c) {
        QString s = QStringLiteral("|");
        for (int i = 0; i < c.size(); ++i) s += ' ' + c[i].leftJustified(width[i]) + QStringLiteral(" |");
        std::printf("%s\n", s.toUtf8().constData());
    };
    line(head);
    QStringList rule;
    for (int w : width) rule << QString(w, '-');
    line(rule);
    for (const Row &r : rows) line(cells(r));
    std::fflush(stdout);
}

// Points one trace holds: its buffer of GLWidget::kTraceDoubles, three doubles a point after the first two.
const int kTraceCapacity = (GLWidget::kTraceDoubles - 2) / 3;

// ---- 1. integrator -------------------------------------------------------------------------

// The body of the default preset: moments 1, 2, 3 and a spin near the middle axis, which
// tumbles and so exercises all three rotations of every sub-step.
void loadBody(GLWidget *v)
{
    v->Ix = 1;
    v->Iy = 2;
    v->Iz = 3;
    v->Imin = 1;
    const kvelta::EulerCoefficients k = kvelta::eulerCoefficients(v->Ix, v->Iy, v->Iz);
    v->kx = k.kx;
    v->ky = k.ky;
    v->kz = k.kz;
    v->omegaX = 0.01;
    v->omegaY = 5;
    v->omegaZ = 0.01;
    v->speed = 1;
    v->drawEllipsoid = true;
    v->drawLines = false;
    v->drawX = v->drawY = v->drawZ = true;
}

// The same sub-step as rotate(), in plain doubles with 3×3 matrices: the cost of the
// arithmetic itself, without the GL matrix stack.
struct PlainBody {
    double kx, ky, kz;
    double wx, wy, wz;
    double B[9]; // row-major; column j is body axis j in world coordinates

    // Row-major rotation by deg degrees about axis a (normalised here, as glRotated does).
    static void rotation(double deg, double ax, double ay, double az, double R[9])
    {
        const double len = std::sqrt(ax * ax + ay * ay + az * az);
        ax /= len;
        ay /= len;
        az /= len;
        const double rad = deg * (M_PI / 180.0);
        const double c = std::cos(rad), s = std::sin(rad), C = 1 - c;
        R[0] = ax * ax * C + c;
        R[1] = ax * ay * C - az * s;
        R[2] = ax * az * C + ay * s;
        R[3] = ay * ax * C + az * s;
        R[4] = ay * ay * C + c;
        R[5] = ay * az * C - ax * s;
        R[6] = az * ax * C - ay * s;
        R[7] = az * ay * C + ax * s;
        R[8] = az * az * C + c;
    }
    static void multiply(const double A[9], const double B[9], double out[9])
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out[3 * i + j] = A[3 * i] * B[j] + A[3 * i + 1] * B[3 + j] + A[3 * i + 2] * B[6 + j];
    }
    void run(long steps, double dt)
    {
        const kvelta::EulerCoefficients k{kx, ky, kz};
        const kvelta::SubStep s{dt, dt * kvelta::kDegreesPerRadian};
        kvelta::AngularVelocity w{wx, wy, wz};
        for (long i = 0; i < steps; ++i) {
            double turn[3];
            if (!kvelta::eulerSubStep(k, s, w, turn)) break;
            double R0[9], R1[9], R2[9], T[9], U[9];
            rotation(turn[0], B[0], B[3], B[6], R0);
            rotation(turn[1], B[1], B[4], B[7], R1);
            rotation(turn[2], B[2], B[5], B[8], R2);
            multiply(R0, R1, T);
            multiply(T, R2, U);
            multiply(U, B, T);
            std::memcpy(B, T, sizeof T);
        }
        wx = w.x;
        wy = w.y;
        wz = w.z;
    }
};

double plainSubstepNs()
{
    std::vector<double> v;
    volatile double sink = 0;
    for (int rep = 0; rep < 7; ++rep) {
        PlainBody b{1, -1, 1.0 / 3, 0.01, 5, 0.01, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
        const long steps = 1000000;
        const long long t0 = threadCpuNs();
        b.run(steps, 0.005 / 1000);
        v.push_back(double(threadCpuNs() - t0) / steps);
        sink = sink + b.B[0] + b.wy;
    }
    (void)sink;
    return median(v);
}

// One timer tick of the view: rotate() with its repaint, until the GL is done.
// Wall time; the CPU time of this thread is added to *cpuNs when given.
double tickNs(GLWidget *view, int iterPerFrame, std::vector<double> *cpuNs = nullptr)
{
    view->iterPerFrame = iterPerFrame;
    const long long c0 = threadCpuNs();
    const long long t0 = nowNs();
    QMetaObject::invokeMethod(view, "rotate");
    finishGL(view);
    const long long t1 = nowNs();
    if (cpuNs) cpuNs->push_back(double(threadCpuNs() - c0));
    return double(t1 - t0);
}

// The same tick with the sub-steps done in plain doubles on the CPU: what the tick would cost
// if the orientation were not formed on the GL matrix stack.
double plainTickNs(GLWidget *view, PlainBody &body, int iterPerFrame)
{
    const long long t0 = nowNs();
    body.run(iterPerFrame, view->timeStep / iterPerFrame);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) view->bodyMatrix[4 * c + r] = body.B[3 * r + c];
    view->updateGL();
    finishGL(view);
    return double(nowNs() - t0);
}

void benchIntegrator(GLWidget *view)
{
    progress("integrator");
    loadBody(view);
    for (int i = 0; i < 5; ++i) tickNs(view, 1000); // warm-up
    // The tick cost is linear in iterPerFrame: the slope between two sizes is the sub-step.
    // The sub-steps run in this thread alone, so the slope is taken in thread CPU time, which
    // a busy machine hardly changes; the tick itself is timed on the wall clock, as a user
    // sees it. The sizes are measured in turns, so that changes in load hit all of them alike.
    std::vector<double> t10k, t100k, c10k, c100k, paints, plainTicks;
    PlainBody body{view->kx, view->ky, view->kz, view->omegaX, view->omegaY, view->omegaZ, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (int round = 0; round < 21; ++round) {
        t100k.push_back(tickNs(view, 100000, &c100k));
        for (int i = 0; i < 3; ++i) {
            t10k.push_back(tickNs(view, 10000, &c10k));
            paints.push_back(paintNs(view));
            plainTicks.push_back(plainTickNs(view, body, 10000));
        }
    }
    const double tick10k = median(t10k), paint = median(paints);
    const double substep = (median(c100k) - median(c10k)) / 90000.0;
    const double plain = plainSubstepNs();
    const double plainTick = median(plainTicks);
    // What is left of the 4 ms period after the repaint, filled with sub-steps.
    const long maxIter = substep > 0 ? std::max(0L, long((4e6 - paint) / substep)) : 0;

    // Cross-check on the real 4 ms timer: ticks counted in two seconds of the event loop.
    auto timerTicksPerSecond = [view](int iterPerFrame) {
        view->iterPerFrame = iterPerFrame;
        view->frameCount = 0;
        QElapsedTimer wall;
        wall.start();
        view->animate();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        view->pause();
        return view->frameCount * 1000.0 / double(wall.elapsed());
    };
    const double ticksPerSecond = timerTicksPerSecond(10000);
    const double ticksPerSecond1 = timerTicksPerSecond(1);

    addRow("1a", "rotate() sub-step on the GL matrix stack (CPU time)", num(substep, 0) + " ns",
           num(plain, 0) + " ns (plain doubles, 3×3)", ratioText(substep, plain), "≤ 250 ns", verdict(substep <= 250));
    addRow("1b", "tick at iterPerFrame 10,000, incl. paint (" + num(paint / 1e6, 2) + " ms)",
           num(tick10k / 1e6, 2) + " ms", "4 ms (one timer period)", ratioText(tick10k, 4e6), "≤ 4 ms",
           verdict(tick10k <= 4e6));
    addRow("1c", "largest iterPerFrame that holds 250 ticks/s: (4 ms − paint) / 1a", grouped(maxIter), "10,000",
           ratioText(double(maxIter), 10000), "≥ 10,000", verdict(maxIter >= 10000));
    addRow("1d", "ticks/s on the running 4 ms timer at iterPerFrame 10,000", num(ticksPerSecond, 1), "250",
           ratioText(ticksPerSecond, 250), "report", "report");
    addRow("1e", "ticks/s on the running 4 ms timer at iterPerFrame 1", num(ticksPerSecond1, 1), "250",
           ratioText(ticksPerSecond1, 250), "report", "report");
    addRow("1f", "prototype: tick at iterPerFrame 10,000 with the sub-steps in plain doubles",
           num(plainTick / 1e6, 2) + " ms", num(tick10k / 1e6, 2) + " ms (tick as now, 1b)",
           ratioText(plainTick, tick10k), "report", "report");
    view->iterPerFrame = 1000;
}

// ---- 6. live plot --------------------------------------------------------------------------

// What an open plot costs the simulation: the per-tick sample (the same hook the main window
// attaches), the plot's repaint with a full minute held, and the tick rate of the default
// preset on the real timer with the plot window open.
void benchPlot(GLWidget *view)
{
    progress("plot");
    loadBody(view);
    view->drawEllipsoid = true;
    view->drawLines = false;
    const int kDefaultIter = 1000; // the default preset's sub-steps
    view->iterPerFrame = kDefaultIter;
    kvelta::MotionRecord record;
    record.restart(view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ, view->speed);
    const std::function<void()> hook = [view, &record] {
        record.add(view->timeStep, view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ, view->speed);
    };

    // The sample alone, through the hook as rotate() calls it, in steady state (full record,
    // the oldest sample dropped at each call).
    view->afterTick = hook;
    std::vector<double> perSample;
    for (int rep = 0; rep < 7; ++rep) {
        const int n = 200000;
        const long long t0 = threadCpuNs();
        for (int i = 0; i < n; ++i) view->afterTick();
        perSample.push_back(double(threadCpuNs() - t0) / n);
    }
    // Ticks of the default preset with and without the hook, in alternation.
    for (int i = 0; i < 5; ++i) tickNs(view, kDefaultIter);
    std::vector<double> withHook, without;
    for (int round = 0; round < 60; ++round) {
        view->afterTick = hook;
        withHook.push_back(tickNs(view, kDefaultIter));
        view->afterTick = nullptr;
        without.push_back(tickNs(view, kDefaultIter));
    }
    const double sample = median(perSample), tickWith = median(withHook), tickWithout = median(without);

    // The plot's repaint with a full minute at 250 ticks a second held: one new sample, then
    // refresh() and the widget's paint.
    PlotWindow plot(&record, nullptr);
    record.restart(1, 2, 3, 0.01, 5, 0.01, 1);
    for (int i = 0; i < 15000; ++i) {
        const double t = i * 0.004;
        record.add(0.004, 1, 2, 3, 0.1 * std::cos(t), 5 * std::cos(0.3 * t), 3 * std::sin(0.3 * t), 1);
    }
    plot.move(720, 0);
    plot.show();
    processEventsFor(300);
    plot.repaintTimer->stop(); // timed by hand below
    std::vector<double> repaints;
    for (int i = 0; i < 60; ++i) {
        const double t = (15000 + i) * 0.004;
        record.add(0.004, 1, 2, 3, 0.1 * std::cos(t), 5 * std::cos(0.3 * t), 3 * std::sin(0.3 * t), 1);
        // CPU time: the plot paints in this thread alone, with the raster engine.
        const long long t0 = threadCpuNs();
        plot.refresh();
        plot.plot->repaint();
        repaints.push_back(double(threadCpuNs() - t0));
    }
    const double repaint = median(repaints);
    const int held = plot.omegaGraph[0]->dataCount();

    // The real 4 ms timer at the default preset, plot open (sampling, repainting) and closed,
    // in alternation.
    loadBody(view);
    view->iterPerFrame = kDefaultIter;
    auto ticksPerSecond = [view](int ms) {
        view->frameCount = 0;
        QElapsedTimer wall;
        wall.start();
        view->animate();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        view->pause();
        return view->frameCount * 1000.0 / double(wall.elapsed());
    };
    std::vector<double> open, closed;
    for (int round = 0; round < 3; ++round) {
        record.restart(view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ, view->speed);
        view->afterTick = hook;
        plot.show();
        plot.repaintTimer->start();
        open.push_back(ticksPerSecond(2000));
        view->afterTick = nullptr;
        plot.hide();
        closed.push_back(ticksPerSecond(2000));
    }
    view->afterTick = nullptr;
    const double rateOpen = median(open), rateClosed = median(closed);

    addRow("6a", "one plot sample per tick (record, through the view's hook; CPU time)", num(sample, 0) + " ns",
           num(tickWithout / 1e6, 2) + " ms (tick, default preset: 1,000 sub-steps + paint)",
           num(100.0 * sample / tickWithout, 4) + " %", "≤ 5 %", verdict(sample <= 0.05 * tickWithout));
    addRow("6b", "tick, default preset, with the sampling hook", num(tickWith / 1e6, 2) + " ms",
           num(tickWithout / 1e6, 2) + " ms (same tick without it)", ratioText(tickWith, tickWithout), "report",
           "report");
    addRow("6c", "plot repaint with a full minute held (" + grouped(held) + " points per curve; CPU time)",
           num(repaint / 1e6, 2) + " ms", QStringLiteral("33 ms (the plot's repaint period)"), ratioText(repaint, 33e6),
           "report", "report");
    addRow("6d", "ticks/s on the running 4 ms timer, default preset, plot open", num(rateOpen, 1),
           num(rateClosed, 1) + " (plot closed)", ratioText(rateOpen, rateClosed), "≥ 245", verdict(rateOpen >= 245));
}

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
        paintNs(view); // the first frame after the jump in length draws the traces in full
        double tracesNs, refNs;
        pairedFrames(
            view, [view] { turnBody(view); }, empty, emptyStep, c.batches, c.perBatch, tracesNs, refNs);
        const int full = c.points >= kTraceCapacity - 400 ? kTraceCapacity : c.points;
        addRow(c.id, "frame, view still: default scene + 3 traces of " + grouped(full) + " points, recording",
               num(tracesNs / 1e6, 2) + " ms", num(refNs / 1e6, 2) + " ms (same, traces empty)",
               ratioText(tracesNs, refNs), "≤ 1.5×", verdict(tracesNs <= 1.5 * refNs));
    }

    // Turning at full length: every frame redraws the traces in full, into the layer; the
    // reference is the frame as drawn before the layer existed, straight to the screen.
    progress("turning frame with full traces");
    setTraceLength(view, kTraceCapacity - 100);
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
    const double layerBytes = 8.0 * view->traceLayer().width() * view->traceLayer().height();
    const int side = std::max(view->width(), view->height());
    const double viewportBytes = 8.0 * side * side;
    addRow("2f",
           "trace layer memory (colour + depth, " + QString::number(view->traceLayer().width()) + "×"
               + QString::number(view->traceLayer().height()) + ")",
           num(layerBytes / 1e6, 2) + " MB",
           num(viewportBytes / 1e6, 2) + " MB (one viewport-sized colour + depth pair)",
           ratioText(layerBytes, viewportBytes), "≤ 2.0×", verdict(layerBytes <= 2 * viewportBytes));

    delete empty;
    setTraceLength(view, kTraceCapacity);
    benchTraceDrawing(view);
}

// ---- 3. mesh loading -----------------------------------------------------------------------

// A closed torus of 1000 × 500 quads, two triangles each: 1,000,000 triangles over 500,000
// vertices, wound counter-clockwise as seen from outside.
const int kRingSegments = 1000, kTubeSegments = 500;

struct GeneratedMesh {
    std::vector<float> vertices; // as read back from the written text
    std::vector<int> triangles;  // 0-based
};

// The text of one vertex line's numbers, shared by the file writer and the in-memory copy so
// that both hold exactly the same values.
void torusVertex(int i, int j, char out[3][32])
{
    const double u = 2 * M_PI * i / kRingSegments, w = 2 * M_PI * j / kTubeSegments;
    const double R = 0.6, r = 0.25;
    std::snprintf(out[0], 32, "%.6f", (R + r * std::cos(w)) * std::cos(u));
    std::snprintf(out[1], 32, "%.6f", r * std::sin(w));
    std::snprintf(out[2], 32, "%.6f", (R + r * std::cos(w)) * std::sin(u));
}

template <typename F>
void torusFaces(F face)
{
    auto idx = [](int i, int j) { return (i % kRingSegments) * kTubeSegments + (j % kTubeSegments); };
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            const int a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
            face(a, c, b);
            face(a, d, c);
        }
}

bool writeTorusObj(const QString &path)
{
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    std::fprintf(f, "# torus, %d triangles\no torus\n", 2 * kRingSegments * kTubeSegments);
    char c[3][32];
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            torusVertex(i, j, c);
            std::fprintf(f, "v %s %s %s\n", c[0], c[1], c[2]);
        }
    torusFaces([f](int a, int b, int d) { std::fprintf(f, "f %d %d %d\n", a + 1, b + 1, d + 1); });
    return std::fclose(f) == 0;
}

void buildTorusInMemory(GeneratedMesh &m)
{
    char c[3][32];
    m.vertices.reserve(3 * kRingSegments * kTubeSegments);
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            torusVertex(i, j, c);
            for (auto &s : c) m.vertices.push_back(std::strtof(s, nullptr));
        }
    m.triangles.reserve(6 * kRingSegments * kTubeSegments);
    torusFaces([&m](int a, int b, int d) { m.triangles.insert(m.triangles.end(), {a, b, d}); });
}

// One loader case. The GL cases leave their display list in `list`. Returns the number of
// triangles loaded, or -1 for an unknown case.
long long meshCase(const QByteArray &which, const QByteArray &path, GLWidget *view, const GeneratedMesh &floorMesh,
                   GLuint &list)
{
    static const GLfloat grey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    list = 0;
    if (which == "makeShape") {
        list = view->makeShape(path.constData(), grey);
        glFinish();
        return view->faceCount;
    } else if (which == "floor") {
        // The triangles already in memory, recorded with the same calls as makeShape makes:
        // each normal worked out as its triangle is recorded, then the three corners.
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
        glColor4fv(grey);
        const float *v = floorMesh.vertices.data();
        const int *t = floorMesh.triangles.data();
        const std::size_t n = floorMesh.triangles.size() / 3;
        glBegin(GL_TRIANGLES);
        for (std::size_t j = 0; j < n; ++j) {
            const float *a = v + 3 * t[3 * j], *b = v + 3 * t[3 * j + 1], *c = v + 3 * t[3 * j + 2];
            float normal[3];
            kvelta::faceNormal(a, b, c, normal);
            glNormal3fv(normal);
            glVertex3fv(a);
            glVertex3fv(b);
            glVertex3fv(c);
        }
        glEnd();
        glEndList();
        glFinish();
        return (long long)n;
    } else if (which == "readObjFile") {
        kvelta::ObjMesh mesh;
        kvelta::readObjFile(path.constData(), mesh);
        return (long long)mesh.triangleCount();
    } else if (which == "tinyobj") {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // Already triangles; no colour fallback: the loader does no more than asked.
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.constData(), nullptr, true, false);
        long long triangles = 0;
        for (const auto &s : shapes) triangles += (long long)s.mesh.num_face_vertices.size();
        return triangles;
    } else {
        return -1;
    }
}

bool isGLCase(const QByteArray &which)
{
    return which == "makeShape" || which == "floor";
}

// Child process: one case, printed as "mesh_case <ns> <peak growth kB> <triangles> <peak reset>".
int runMeshCase(int argc, char **argv, const QByteArray &which, const QByteArray &path)
{
    QApplication *app = nullptr;
    GLWidget *view = nullptr;
    GeneratedMesh floorMesh;
    if (isGLCase(which)) {
        app = new QApplication(argc, argv);
        view = new GLWidget("cylinder.obj", QString());
        loadBody(view);
        showAndWait(view, 0, 0);
        view->makeCurrent();
        if (which == "floor") buildTorusInMemory(floorMesh);
    }
    const bool peakReset = resetPeakRss();
    const long long rssBefore = statusKb("VmRSS");
    const long long t0 = nowNs();
    GLuint list;
    const long long triangles = meshCase(which, path, view, floorMesh, list);
    const long long elapsed = nowNs() - t0;
    const long long peak = statusKb("VmHWM");
    std::printf("mesh_case %lld %lld %lld %d\n", elapsed, peak - rssBefore, triangles, peakReset ? 1 : 0);
    std::fflush(stdout);
    delete view;
    delete app;
    return triangles < 0 ? 2 : 0;
}

// Child process: the times of all cases, taken in turns in one process so that a change in the
// machine's load hits them alike, as CPU time of this thread (the loaders and the GL's list
// compiler run in it alone). Printed as one "mesh_time <case> <median ns>" line per case.
int runMeshTimes(int argc, char **argv, const QByteArray &path, const QList<QByteArray> &cases, int rounds)
{
    QApplication app(argc, argv);
    GLWidget *view = new GLWidget("cylinder.obj", QString());
    loadBody(view);
    showAndWait(view, 0, 0);
    view->makeCurrent();
    GeneratedMesh floorMesh;
    buildTorusInMemory(floorMesh);
    std::vector<std::vector<double>> ns(std::size_t(cases.size()));
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < cases.size(); ++i) {
            // Each round starts one case later, so no case always follows the same other one
            // (whose freed memory it would reuse, or fault in anew).
            const int c = (r + i) % int(cases.size());
            GLuint list;
            const long long t0 = threadCpuNs();
            if (meshCase(cases[c], path, view, floorMesh, list) < 0) return 2;
            ns[std::size_t(c)].push_back(double(threadCpuNs() - t0));
            if (list) glDeleteLists(list, 1);
        }
    for (int c = 0; c < cases.size(); ++c)
        std::printf("mesh_time %s %.0f\n", cases[c].constData(), median(ns[std::size_t(c)]));
    std::fflush(stdout);
    delete view;
    return 0;
}

struct MeshResult {
    double ns = 0, freshNs = 0, peakKb = 0;
    long long triangles = -1;
    bool peakReset = true;
};

bool runChild(const QString &program, const QStringList &args, QByteArray &out, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    out = p.readAllStandardOutput();
    return true;
}

void benchMesh(const QString &tmp)
{
    progress("mesh: writing a 1,000,000-triangle OBJ file");
    const QString path = tmp + QStringLiteral("/torus.obj");
    if (!writeTorusObj(path)) {
        progress("cannot write %s", qPrintable(path));
        return;
    }
    const double fileMb = QFileInfo(path).size() / 1e6;
    const QStringList cases = {"floor", "makeShape", "readObjFile", "tinyobj"};
    std::vector<std::vector<double>> kb(std::size_t(cases.size())), freshNs(std::size_t(cases.size()));
    std::vector<MeshResult> res(std::size_t(cases.size()));

    // Times: all cases in turns inside one process.
    progress("mesh: times, all cases in turns");
    QByteArray out;
    if (runChild(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--mesh-times"), path} + cases,
                 out, 600000)) {
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3 && f[0] == "mesh_time" && cases.contains(QString::fromLatin1(f[1])))
                res[std::size_t(cases.indexOf(QString::fromLatin1(f[1])))].ns = f[2].toDouble();
        }
    } else {
        progress("mesh times failed");
    }

    // Peaks: every case alone in a fresh process.
    const int reps = 3;
    for (int rep = 0; rep < reps; ++rep)
        for (int c = 0; c < cases.size(); ++c) {
            progress("mesh: peak memory of %s, run %d of %d", qPrintable(cases[c]), rep + 1, reps);
            if (!runChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--mesh-case"), cases[c], path},
                          out)) {
                progress("mesh case %s failed", qPrintable(cases[c]));
                continue;
            }
            long long t, k, tri;
            int reset;
            if (std::sscanf(out.constData(), "mesh_case %lld %lld %lld %d", &t, &k, &tri, &reset) == 4) {
                kb[std::size_t(c)].push_back(double(k));
                freshNs[std::size_t(c)].push_back(double(t));
                res[std::size_t(c)].triangles = tri;
                res[std::size_t(c)].peakReset = res[std::size_t(c)].peakReset && reset;
            }
        }
    for (int c = 0; c < cases.size(); ++c) {
        res[std::size_t(c)].peakKb = median(kb[std::size_t(c)]);
        res[std::size_t(c)].freshNs = median(freshNs[std::size_t(c)]);
        if (res[std::size_t(c)].triangles != 2LL * kRingSegments * kTubeSegments)
            progress("mesh case %s saw %lld triangles", qPrintable(cases[c]), res[std::size_t(c)].triangles);
    }
    const MeshResult &fl = res[0], &ms = res[1], &rd = res[2], &to = res[3];
    const QString fileNote = " (" + num(fileMb, 0) + " MB file)";
    const QString peakNote = fl.peakReset ? QString() : QStringLiteral(" [peak not reset]");
    // The floor holds no normal table: like makeShape it works each normal out while recording.
    const QString floorNote = QStringLiteral(" (display list from memory, normals computed as recorded)");
    addRow("3a", "makeShape, 1,000,000 triangles" + fileNote + ", CPU time", num(ms.ns / 1e6, 0) + " ms",
           num(fl.ns / 1e6, 0) + " ms" + floorNote, ratioText(ms.ns, fl.ns), "≤ 1.25×", verdict(ms.ns <= 1.25 * fl.ns));
    addRow("3b", "makeShape peak memory growth" + peakNote, num(ms.peakKb / 1024, 0) + " MB",
           num(fl.peakKb / 1024, 0) + " MB" + floorNote, ratioText(ms.peakKb, fl.peakKb), "≤ 1.25×",
           verdict(ms.peakKb <= 1.25 * fl.peakKb));
    addRow("3c", "readObjFile alone, CPU time", num(rd.ns / 1e6, 0) + " ms",
           num(to.ns / 1e6, 0) + " ms (tinyobjloader LoadObj)", ratioText(rd.ns, to.ns), "≤ 1.0×",
           verdict(rd.ns <= to.ns));
    addRow("3d", "readObjFile peak memory growth", num(rd.peakKb / 1024, 0) + " MB",
           num(to.peakKb / 1024, 0) + " MB (tinyobjloader LoadObj)", ratioText(rd.peakKb, to.peakKb), "report",
           "report");
    addRow("3a'", "makeShape as the first large load of a fresh process, wall time", num(ms.freshNs / 1e6, 0) + " ms",
           num(fl.freshNs / 1e6, 0) + " ms (display list, fresh process)", ratioText(ms.freshNs, fl.freshNs), "report",
           "report");
    QFile::remove(path);
}

// ---- 4. trace export -----------------------------------------------------------------------

// The file text built independently of the exporter, with printf, for comparison and as the
// bytes of the baseline write.
std::string expectedExport(GLWidget *view)
{
    std::string s;
    s.reserve(260u << 20);
    s += "#kvelta export:\n";
    const double *buffers[3] = {view->xLines, view->yLines, view->zLines};
    const int ends[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
    const char *names[3] = {"XLine", "YLine", "ZLine"};
    long long offset = 0;
    char line[256];
    for (int a = 0; a < 3; ++a) {
        s += "o ";
        s += names[a];
        s += '\n';
        const long long n = (ends[a] - 2) / 3;
        for (long long k = 0; k < n; ++k) {
            const double *p = buffers[a] + 3 * k;
            s.append(line, std::size_t(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p[0], p[1], p[2])));
        }
        for (long long i = 1; i < n; ++i)
            s.append(line, std::size_t(std::snprintf(line, sizeof line, "f %lld %lld\n", offset + i, offset + i + 1)));
        offset += n;
    }
    return s;
}

void benchExport(GLWidget *view, const QString &tmp)
{
    progress("export: building the expected text");
    view->drawX = view->drawY = view->drawZ = true;
    setTraceLength(view, kTraceCapacity);
    const std::string expected = expectedExport(view);
    const QString exported = tmp + QStringLiteral("/traces.obj");
    const QString baseline = tmp + QStringLiteral("/baseline.obj");

    // Besides the plain write, two figures that tell where the export's time goes: the same
    // write made durable (fdatasync, as a safe save does before it renames the file), and the
    // exporter's text formatting alone, into a sink that keeps nothing.
    auto writeBaseline = [&](bool durable) {
        ::sync();
        const long long t0 = nowNs();
        std::FILE *f = std::fopen(QFile::encodeName(baseline).constData(), "wb");
        if (f) {
            std::fwrite(expected.data(), 1, expected.size(), f);
            std::fflush(f);
            if (durable) ::fdatasync(fileno(f));
            std::fclose(f);
        }
        const double ns = double(nowNs() - t0);
        QFile::remove(baseline);
        return ns;
    };
    std::vector<double> exportNs, writeNs, durableNs, formatNs;
    for (int rep = 0; rep < 4; ++rep) {
        progress("export: run %d of 4", rep + 1);
        // The first write after a large one is often slower here (the file system is still
        // busy with the previous file), so the order alternates from run to run.
        if (rep % 2) writeNs.push_back(writeBaseline(false));
        // Every timed write starts with no dirty pages pending, so that none of them pays
        // for the write-back of another.
        ::sync();
        long long t0 = nowNs();
        view->saveLineToOBJ(exported);
        exportNs.push_back(double(nowNs() - t0));
        if (rep % 2 == 0) writeNs.push_back(writeBaseline(false));
        durableNs.push_back(writeBaseline(true));

        const kvelta::TraceRef traces[3] = {{"XLine", view->xLines, view->xLinesEnd, true},
                                            {"YLine", view->yLines, view->yLinesEnd, true},
                                            {"ZLine", view->zLines, view->zLinesEnd, true}};
        std::size_t bytes = 0;
        t0 = nowNs();
        kvelta::writeTraceObj(traces, [&bytes](const char *, std::size_t n) {
            bytes += n;
            return true;
        });
        formatNs.push_back(double(nowNs() - t0));
    }

    QFile in(exported);
    QByteArray digest;
    qint64 size = -1;
    if (in.open(QIODevice::ReadOnly)) {
        size = in.size();
        QCryptographicHash h(QCryptographicHash::Sha1);
        h.addData(&in);
        digest = h.result();
    }
    const QByteArray expectedDigest = QCryptographicHash::hash(
        QByteArray::fromRawData(expected.data(), int(expected.size())), QCryptographicHash::Sha1);
    const bool same = size == qint64(expected.size()) && digest == expectedDigest;
    QFile::remove(exported);

    const double e = median(exportNs), w = median(writeNs), d = median(durableNs), fmt = median(formatNs);
    addRow("4a", "saveLineToOBJ, 3 × 1,666,666 points (" + num(expected.size() / 1e6, 0) + " MB)",
           num(e / 1e6, 0) + " ms", num(w / 1e6, 0) + " ms (fwrite of the same bytes)", ratioText(e, w), "≤ 5×",
           verdict(e <= 5 * w));
    addRow("4b", "exported bytes = printf text (size, SHA-1)",
           same ? QStringLiteral("identical") : "differ (" + grouped(size) + " B)",
           grouped((long long)expected.size()) + " B, " + QString::fromLatin1(expectedDigest.toHex().left(12)),
           QStringLiteral("–"), "identical", verdict(same));
    addRow("4c", "saveLineToOBJ against a durable write (fwrite + fdatasync)", num(e / 1e6, 0) + " ms",
           num(d / 1e6, 0) + " ms (fwrite + fdatasync of the same bytes)", ratioText(e, d), "report", "report");
    addRow("4d", "the exporter's formatting alone (writeTraceObj into a null sink)", num(fmt / 1e6, 0) + " ms",
           num(w / 1e6, 0) + " ms (fwrite of the same bytes)", ratioText(fmt, w), "report", "report");
}

// ---- 5. start-up ---------------------------------------------------------------------------

struct StartResult {
    double ns = 0, rssKb = 0;
    int runs = 0;
};

void benchStartup(const QString &tmp)
{
    progress("start-up");
    const QString home = tmp + QStringLiteral("/home");
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home); // no per-user presets: default.ini is read
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("generic"));

    const QString programs[2] = {QStringLiteral(KVELTA_BENCH_START_EXE), QStringLiteral(KVELTA_BENCH_MINIMAL_EXE)};
    std::vector<double> ns[2], kb[2];
    const int reps = 7;
    for (int rep = -1; rep < reps; ++rep) // run -1 warms the file cache and is not counted
        for (int p = 0; p < 2; ++p) {
            QProcess proc;
            proc.setProcessEnvironment(env);
            proc.setWorkingDirectory(QStringLiteral(KVELTA_DATA_DIR));
            proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const long long launched = nowNs();
            proc.start(programs[p], {QStringLiteral("--launched-at"), QString::number(launched)});
            if (!proc.waitForFinished(30000)) {
                proc.kill();
                proc.waitForFinished(1000);
                progress("start-up of %s did not finish", qPrintable(programs[p]));
                continue;
            }
            long long t, rss;
            if (std::sscanf(proc.readAllStandardOutput().constData(), "first_frame_ns %lld rss_kb %lld", &t, &rss) == 2
                && rep >= 0) {
                ns[p].push_back(double(t));
                kb[p].push_back(double(rss));
            }
        }
    const double tReal = median(ns[0]), tMin = median(ns[1]);
    const double rReal = median(kb[0]), rMin = median(kb[1]);
    addRow("5a", "start-up: process start to first painted frame", num(tReal / 1e6, 0) + " ms",
           num(tMin / 1e6, 0) + " ms (minimal QOpenGLWidget program)", ratioText(tReal, tMin), "< 1000 ms",
           verdict(!ns[0].empty() && tReal < 1e9));
    addRow("5b", "resident memory after the first frame", num(rReal / 1024, 1) + " MB",
           num(rMin / 1024, 1) + " MB (minimal QOpenGLWidget program)", ratioText(rReal, rMin), "≤ 1.3×",
           verdict(!kb[0].empty() && rReal <= 1.3 * rMin));
}

} // namespace

int main(int argc, char *argv[])
{
    // Meshes are found relative to the working folder, as the program finds them.
    if (!QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR))) {
        std::fprintf(stderr, "cannot enter %s\n", KVELTA_DATA_DIR);
        return 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--mesh-case") == 0) return runMeshCase(argc, argv, argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "--mesh-times") == 0) {
        QList<QByteArray> cases;
        for (int i = 3; i < argc; ++i) cases << QByteArray(argv[i]);
        return runMeshTimes(argc, argv, argv[2], cases, 7);
    }
    // The test mesh on its own, for profiling the loaders by hand.
    if (argc >= 3 && std::strcmp(argv[1], "--write-mesh") == 0)
        return writeTorusObj(QFile::decodeName(argv[2])) ? 0 : 1;

    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // --only 1,3 runs the named groups alone (1 integrator, 2 frame, 3 mesh, 4 export, 5 start-up,
    // 6 live plot).
    QString only = QStringLiteral("1,2,3,4,5,6");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0) only = QString::fromLatin1(argv[i + 1]);
    const QStringList groups = only.split(',');
    const long long start = nowNs();
    auto loadAverage = [] {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
    };
    progress("load average at start: %s", loadAverage().constData());

    GLWidget *view = new GLWidget("cylinder.obj", QString());
    loadBody(view);
    showAndWait(view, 0, 0);
    QOpenGLWidget *minimal = createMinimalSphereView();
    showAndWait(minimal, 0, 0);

    if (groups.contains("1")) benchIntegrator(view);
    if (groups.contains("2")) benchFrame(view, minimal);
    if (groups.contains("6")) benchPlot(view);
    delete minimal;
    if (groups.contains("4")) {
        fillTraces(view);
        benchExport(view, tmp.path());
    }
    delete view;
    if (groups.contains("3")) benchMesh(tmp.path());
    if (groups.contains("5")) benchStartup(tmp.path());

    progress("load average at end: %s", loadAverage().constData());
    printTable();
    progress("done in %.0f s", double(nowNs() - start) / 1e9);
    return 0;
}
