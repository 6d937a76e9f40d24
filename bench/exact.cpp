// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMetaObject>

#include <qcustomplot.h>

#include <cmath>
#include <limits>
#include <vector>

#include "exactmotion.h"
#include "glwidget.h"
#include "motionrecord.h"
#include "plotwindow.h"
#include "rigidbody.h"

#include "benchcommon.h"

namespace bench {

// ---- 7. exact motion -----------------------------------------------------------------------

namespace {

void identityBody(GLWidget *view)
{
    for (int i = 0; i < 16; ++i) view->bodyMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// CPU time per call of advanceMotion(timeStep), over `ticks` calls.
double motionNs(GLWidget *view, int ticks)
{
    const long long t0 = threadCpuNs();
    for (int i = 0; i < ticks; ++i) view->advanceMotion(view->timeStep);
    return double(threadCpuNs() - t0) / ticks;
}

// The lab-frame angular momentum R·(I·ω) of the view's state.
void labMomentum(const GLWidget *v, double L[3])
{
    const double m[3] = {v->Ix * v->omegaX, v->Iy * v->omegaY, v->Iz * v->omegaZ};
    for (int r = 0; r < 3; ++r)
        L[r] = v->bodyMatrix[r] * m[0] + v->bodyMatrix[4 + r] * m[1] + v->bodyMatrix[8 + r] * m[2];
}

} // namespace

// The exact motion against the classic one: what a tick's motion costs in each, the invariants
// of an hour of exact motion, and what the ghost and the plot's third curve add to a frame.
void benchExact(GLWidget *view)
{
    progress("exact motion");
    const int kDefaultIter = 1000; // the default preset's sub-steps
    loadBody(view);
    view->iterPerFrame = kDefaultIter;
    view->timeStep = 0.004; // the 4 ms timer's tick

    // 7a: the motion of one tick alone (no paint), in alternation, in thread CPU time.
    std::vector<double> classic, exact;
    for (int round = 0; round < 15; ++round) {
        view->exactMotion = false;
        identityBody(view);
        loadBody(view);
        view->restartExactMotion();
        classic.push_back(motionNs(view, 40));
        view->exactMotion = true;
        loadBody(view);
        view->restartExactMotion();
        exact.push_back(motionNs(view, 4000));
    }
    const double classicNs = median(classic), exactNs = median(exact);

    // 7b: whole ticks with their paint, as the timer runs them.
    std::vector<double> classicTicks, exactTicks;
    loadBody(view);
    for (int round = 0; round < 40; ++round) {
        view->exactMotion = false;
        classicTicks.push_back(tickNs(view, kDefaultIter));
        view->exactMotion = true;
        exactTicks.push_back(tickNs(view, kDefaultIter));
    }

    // 7c: an hour of simulated time in Exact mode at the 4 ms tick, the default preset (a spin
    // near the middle axis, the hardest case: close to the separatrix). Every tick is checked.
    view->exactMotion = true;
    identityBody(view);
    loadBody(view);
    view->restartExactMotion();
    const double e0 =
        kvelta::twiceKineticEnergy(view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ);
    const double l0 =
        kvelta::angularMomentumSquared(view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ);
    double lab0[3];
    labMomentum(view, lab0);
    const long hourTicks = long(std::lround(3600.0 / view->timeStep));
    double worstE = 0, worstL = 0, worstDir = 0;
    const long long hourStart = threadCpuNs();
    for (long i = 0; i < hourTicks; ++i) {
        view->advanceMotion(view->timeStep);
        const double e =
            kvelta::twiceKineticEnergy(view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ);
        const double l =
            kvelta::angularMomentumSquared(view->Ix, view->Iy, view->Iz, view->omegaX, view->omegaY, view->omegaZ);
        worstE = std::fmax(worstE, std::fabs(e - e0) / e0);
        worstL = std::fmax(worstL, std::fabs(l - l0) / l0);
        double lab[3];
        labMomentum(view, lab);
        const double cross[3] = {lab0[1] * lab[2] - lab0[2] * lab[1], lab0[2] * lab[0] - lab0[0] * lab[2],
                                 lab0[0] * lab[1] - lab0[1] * lab[0]};
        const double dot = lab0[0] * lab[0] + lab0[1] * lab[1] + lab0[2] * lab[2];
        worstDir = std::fmax(
            worstDir, std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), dot));
    }
    const double hourSeconds = double(threadCpuNs() - hourStart) / 1e9;
    const double hourTime = view->exactTime;

    // 7d: what the ghost and the third curve add, against a default frame.
    // The per-tick work beside the classic method: the exact motion at the tick's time, the
    // body's nearest rotation and the angle between the two (what the view does after its
    // sub-steps), timed alone.
    loadBody(view);
    identityBody(view);
    view->exactMotion = false;
    view->restartExactMotion();
    std::vector<double> follow;
    {
        const kvelta::ExactMotion motion(view->Ix, view->Iy, view->Iz,
                                         Eigen::Vector3d(view->omegaX, view->omegaY, view->omegaZ),
                                         Eigen::Matrix3d::Identity());
        volatile double sink = 0;
        for (int rep = 0; rep < 7; ++rep) {
            const int n = 20000;
            const long long t0 = threadCpuNs();
            for (int i = 0; i < n; ++i) {
                Eigen::Vector3d w;
                Eigen::Matrix3d R, body = Eigen::Vector3d(1, 1, 1.0000001).asDiagonal();
                motion.at(0.004 * i, w, R);
                kvelta::orthonormalise(body);
                sink = sink + kvelta::rotationAngleBetween(body, R);
            }
            follow.push_back(double(threadCpuNs() - t0) / n);
        }
        (void)sink;
    }
    // The ghost in the paint: the same frame with and without it, the ghost well apart from the
    // body. Each frame with it is paired with the next one without it, and the median of the
    // differences taken: on a busy machine the frame time wanders by more than the ghost costs,
    // and neighbours in time see the same load.
    view->exactMotion = false;
    for (int i = 0; i < 300; ++i) QMetaObject::invokeMethod(view, "rotate");
    std::vector<double> withoutGhost, ghostDiffs;
    for (int round = 0; round < 150; ++round) {
        view->showGhost = (round % 2) == 0; // which of the pair comes first alternates too
        const double first = paintNs(view);
        view->showGhost = !view->showGhost;
        const double second = paintNs(view);
        const double with = view->showGhost ? second : first, without = view->showGhost ? first : second;
        withoutGhost.push_back(without);
        ghostDiffs.push_back(with - without);
    }
    // The third curve: a plot repaint with a full minute held, its angle samples present or
    // absent (the plot leaves out a NaN angle), in pairs as above; CPU time (the plot paints in
    // this thread alone, with the raster engine).
    kvelta::MotionRecord withAngle, withoutAngle;
    for (kvelta::MotionRecord *r : {&withAngle, &withoutAngle}) {
        const double apart = r == &withAngle ? 1.0 : std::numeric_limits<double>::quiet_NaN();
        r->restart(1, 2, 3, 0.01, 5, 0.01, 1);
        for (int i = 0; i < 15000; ++i) {
            const double t = i * 0.004;
            r->add(0.004, 1, 2, 3, 0.1 * std::cos(t), 5 * std::cos(0.3 * t), 3 * std::sin(0.3 * t), 1,
                   apart * (1 + 0.5 * std::sin(0.7 * t)));
        }
    }
    PlotWindow plotA(&withAngle, nullptr), plotB(&withoutAngle, nullptr);
    for (PlotWindow *p : {&plotA, &plotB}) {
        p->move(720, 0);
        p->show();
    }
    processEventsFor(300);
    plotA.repaintTimer->stop();
    plotB.repaintTimer->stop();
    std::vector<double> curveDiffs;
    for (int i = 0; i < 60; ++i) {
        const double t = (15000 + i) * 0.004;
        for (kvelta::MotionRecord *r : {&withAngle, &withoutAngle}) {
            const double apart =
                r == &withAngle ? 1.0 + 0.5 * std::sin(0.7 * t) : std::numeric_limits<double>::quiet_NaN();
            r->add(0.004, 1, 2, 3, 0.1 * std::cos(t), 5 * std::cos(0.3 * t), 3 * std::sin(0.3 * t), 1, apart);
        }
        long long t0 = threadCpuNs();
        plotA.refresh();
        plotA.plot->repaint();
        const double on = double(threadCpuNs() - t0);
        t0 = threadCpuNs();
        plotB.refresh();
        plotB.plot->repaint();
        curveDiffs.push_back(on - double(threadCpuNs() - t0));
    }
    plotA.hide();
    plotB.hide();

    const double frame = median(withoutGhost);
    const double ghostPaint = std::fmax(0.0, median(ghostDiffs));
    const double followNs = median(follow);
    const double curve = std::fmax(0.0, median(curveDiffs));
    // The plot repaints at most every kRepaintMs while the view ticks every 4 ms: per frame of
    // the view the curve costs that share of a repaint.
    const double curvePerFrame = curve * 4.0 / PlotWindow::kRepaintMs;
    const double added = ghostPaint + followNs + curvePerFrame;

    addRow("7a", "motion of one tick in Exact mode (closed form; CPU time)", num(exactNs / 1e3, 2) + " µs",
           num(classicNs / 1e3, 1) + " µs (classic: 1,000 sub-steps)", ratioText(exactNs, classicNs), "≤ 0.05×",
           verdict(exactNs <= 0.05 * classicNs));
    addRow("7b", "tick in Exact mode, incl. paint", num(median(exactTicks) / 1e6, 2) + " ms",
           num(median(classicTicks) / 1e6, 2) + " ms (classic tick, 1,000 sub-steps)",
           ratioText(median(exactTicks), median(classicTicks)), "report", "report");
    addRow("7c",
           "1 h of Exact mode at 4 ms ticks (" + grouped(hourTicks) + " ticks, " + num(hourSeconds, 1)
               + " s CPU): |Δ2E|/2E",
           QString::number(worstE, 'g', 2), "1e-12", ratioText(worstE, 1e-12), "≤ 1e-12", verdict(worstE <= 1e-12));
    addRow("7d", "the same hour: |Δ|L|²|/|L|²", QString::number(worstL, 'g', 2), "1e-12", ratioText(worstL, 1e-12),
           "≤ 1e-12", verdict(worstL <= 1e-12));
    addRow("7e", "the same hour: direction of L in the lab frame (rad; t = " + num(hourTime, 0) + " s)",
           QString::number(worstDir, 'g', 2), "1e-12", ratioText(worstDir, 1e-12), "≤ 1e-12",
           verdict(worstDir <= 1e-12));
    addRow("7f",
           "ghost and angle curve: " + num(ghostPaint / 1e3, 0) + " µs paint + " + num(followNs / 1e3, 2)
               + " µs per tick + " + num(curve / 1e3, 0) + " µs per plot repaint (every "
               + num(PlotWindow::kRepaintMs, 0) + " ms)",
           num(added / 1e3, 0) + " µs", num(frame / 1e6, 2) + " ms (default frame)", ratioText(added, frame), "≤ 0.10×",
           verdict(added <= 0.10 * frame));

    view->exactMotion = false;
    view->showGhost = false;
    loadBody(view);
    identityBody(view);
}

} // namespace bench
