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
    const auto hook = [view, &record] {
        record.add(view->timeStep, view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ, view->speed);
    };
    QMetaObject::Connection hooked;
    const auto attach = [&] { hooked = QObject::connect(view, &GLWidget::ticked, hook); };
    const auto detach = [&] { QObject::disconnect(hooked); };

    // The sample alone, through the view's tick signal as advanceTick emits it, in steady state
    // (full record, the oldest sample dropped at each call).
    attach();
    std::vector<double> perSample;
    for (int rep = 0; rep < 7; ++rep) {
        const int n = 200000;
        const long long t0 = threadCpuNs();
        for (int i = 0; i < n; ++i) emit view->ticked();
        perSample.push_back(double(threadCpuNs() - t0) / n);
    }
    detach();
    // Ticks of the default preset with and without the hook, in alternation.
    for (int i = 0; i < 5; ++i) tickNs(view, kDefaultIter);
    std::vector<double> withHook, without;
    for (int round = 0; round < 60; ++round) {
        attach();
        withHook.push_back(tickNs(view, kDefaultIter));
        detach();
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
        attach();
        plot.show();
        plot.repaintTimer->start();
        open.push_back(ticksPerSecond(2000));
        detach();
        plot.hide();
        closed.push_back(ticksPerSecond(2000));
    }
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

} // namespace bench
