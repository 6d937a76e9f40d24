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

// Points one trace holds: its buffer of GLWidget::kTraceDoubles, three doubles a point after the first two.
extern const int kTraceCapacity;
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
        Eigen::Vector3d w(wx, wy, wz);
        for (long i = 0; i < steps; ++i) {
            Eigen::Vector3d turn;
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
        wx = w.x();
        wy = w.y();
        wz = w.z();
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
double tickNs(GLWidget *view, int iterPerFrame, std::vector<double> *cpuNs)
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

    addRow("1a", "rotate() sub-step (CPU time)", num(substep, 0) + " ns", num(plain, 0) + " ns (plain doubles, 3×3)",
           ratioText(substep, plain), "≤ 250 ns", verdict(substep <= 250));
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

} // namespace bench
