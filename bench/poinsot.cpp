// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <time.h>

#include "glwidget.h"
#include "phaseportrait.h"
#include "poinsot.h"
#include "rigidbody.h"

#include "benchcommon.h"

namespace bench {

namespace {

using kvelta::Vector3;

long long processCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

Vector3 eulerRate(const Vector3 &I, const Vector3 &w)
{
    return {(I[1] - I[2]) * w[1] * w[2] / I[0], (I[2] - I[0]) * w[2] * w[0] / I[1], (I[0] - I[1]) * w[0] * w[1] / I[2]};
}

// One step of the torque-free motion in plain doubles: ω by RK4, the orientation (column-major
// 4×4, as the view keeps it) turned about the lab-frame ω of the step's middle.
void step(const Vector3 &I, Vector3 &w, double *m, double h)
{
    auto add = [](const Vector3 &a, double s, const Vector3 &b) {
        return Vector3{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
    };
    const Vector3 k1 = eulerRate(I, w), k2 = eulerRate(I, add(w, h / 2, k1)), k3 = eulerRate(I, add(w, h / 2, k2)),
                  k4 = eulerRate(I, add(w, h, k3));
    const Vector3 mid = add(w, h / 2, k1);
    for (int i = 0; i < 3; ++i) w[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    Vector3 a{0, 0, 0};
    for (int r = 0; r < 3; ++r) a[r] = m[r] * mid[0] + m[4 + r] * mid[1] + m[8 + r] * mid[2];
    const double angle = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * h;
    if (!(angle > 0)) return;
    const double n = angle / h;
    const double x = a[0] / n, y = a[1] / n, z = a[2] / n, c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double R[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int col = 0; col < 3; ++col) {
        const double v[3] = {m[4 * col], m[4 * col + 1], m[4 * col + 2]};
        for (int r = 0; r < 3; ++r) m[4 * col + r] = R[r][0] * v[0] + R[r][1] * v[1] + R[r][2] * v[2];
    }
}

// The view's state run on by the exact-enough motion above until its herpolhode holds `points`.
void runUntilTrail(GLWidget *view, int points)
{
    const Vector3 I{view->Ix, view->Iy, view->Iz};
    Vector3 w{view->omegaX, view->omegaY, view->omegaZ};
    view->herpolhode.clear();
    for (long i = 0; i < 20000000 && view->herpolhode.count() < points; ++i) {
        step(I, w, view->bodyMatrix, 1e-4);
        if (i % 4 == 0) {
            view->omegaX = w[0];
            view->omegaY = w[1];
            view->omegaZ = w[2];
            view->herpolhode.add(view->poinsotFrame());
        }
    }
}

} // namespace

// ---- 7. Poinsot's construction and the phase portrait ----------------------------------------

// What the construction costs a frame (the default scene, a near-separatrix spin with the
// herpolhode full, so the plane is at its largest), and what the open phase portrait costs the
// run: its samples at 250 ticks a second and its repaint, every 33 ms.
void benchPoinsot(GLWidget *view)
{
    progress("Poinsot");
    loadBody(view);
    view->resetBody = 1;
    paintNs(view);
    runUntilTrail(view, kvelta::HerpolhodeTrail::kCapacity);
    const int trail = view->herpolhode.count();

    // Still frames with the construction on and off, in alternating batches: the wall time, and
    // the processor time of the whole process (the software GL rasterises in threads of its
    // own), which a busy machine hardly moves.
    struct Frames {
        std::vector<double> wall, cpu;
    };
    auto frames = [view](bool on, bool body, Frames &out) {
        view->drawPoinsot = on;
        view->drawBody = body;
        view->raise();
        processEventsFor(20);
        for (int j = 0; j < 20; ++j) {
            const long long c0 = processCpuNs();
            out.wall.push_back(paintNs(view));
            out.cpu.push_back(double(processCpuNs() - c0));
        }
    };
    Frames on, off, bare;
    for (int batch = 0; batch < 10; ++batch) {
        frames(true, true, on);
        frames(false, true, off);
        frames(true, false, bare);
    }
    view->drawPoinsot = false;
    view->drawBody = true;
    const double onNs = median(on.wall), offNs = median(off.wall), bareNs = median(bare.wall);
    const double onCpu = median(on.cpu), offCpu = median(off.cpu);

    // The geometry of one frame alone: the plane and the 256-point polhode.
    const Vector3 I{view->Ix, view->Iy, view->Iz};
    std::vector<double> geometry;
    for (int rep = 0; rep < 7; ++rep) {
        const int n = 2000;
        const long long t0 = threadCpuNs();
        double sink = 0;
        for (int i = 0; i < n; ++i) {
            const kvelta::PoinsotFrame f = view->poinsotFrame();
            sink += kvelta::polhode(I, f, 256)[128][0] + kvelta::herpolhodeRadius(I, f);
        }
        geometry.push_back(double(threadCpuNs() - t0) / n + 0 * sink);
    }

    // The phase portrait while the motion runs: 33 ms of ticks at 250 a second (8 samples of
    // 1,000 sub-steps each), then its repaint; CPU time of both, as the program spends it.
    PhasePortrait portrait(nullptr);
    portrait.move(720, 0);
    Vector3 w{0.01, 5, 0.01};
    portrait.restart(I, w);
    portrait.show();
    processEventsFor(300);
    const kvelta::EulerCoefficients k = kvelta::eulerCoefficients(I[0], I[1], I[2]);
    const kvelta::SubStep sub = kvelta::subStep(0.004, 1000);
    std::vector<double> samples, repaints, full;
    for (int frame = 0; frame < 120; ++frame) {
        long long sampleNs = 0;
        for (int t = 0; t < 8; ++t) {
            Eigen::Vector3d turn;
            for (int s = 0; s < 1000; ++s) kvelta::eulerSubStep(k, sub, w, turn);
            const long long t0 = threadCpuNs();
            portrait.addSample(w);
            sampleNs += threadCpuNs() - t0;
        }
        samples.push_back(double(sampleNs));
        const long long t0 = threadCpuNs();
        portrait.repaint();
        repaints.push_back(double(threadCpuNs() - t0));
    }
    // A repaint that draws the cached picture anew too, as after a new motion or a turn.
    for (int i = 0; i < 20; ++i) {
        portrait.restart(I, w);
        const long long t0 = threadCpuNs();
        portrait.repaint();
        full.push_back(double(threadCpuNs() - t0));
    }
    const double sampleCost = median(samples), repaint = median(repaints), fullRepaint = median(full);

    addRow("10a", "frame: default scene + Poinsot's construction (herpolhode of " + grouped(trail) + " points)",
           num(onNs / 1e6, 2) + " ms", num(offNs / 1e6, 2) + " ms (default scene, construction off)",
           ratioText(onNs, offNs), "≤ 1.5×", verdict(onNs <= 1.5 * offNs));
    addRow("10a'", "the same frames in processor time of the process (GL threads included)",
           num(onCpu / 1e6, 2) + " ms", num(offCpu / 1e6, 2) + " ms (default scene, construction off)",
           ratioText(onCpu, offCpu), "≤ 1.5×", verdict(onCpu <= 1.5 * offCpu));
    addRow("10b", "frame: the construction with the body hidden", num(bareNs / 1e6, 2) + " ms",
           num(offNs / 1e6, 2) + " ms (default scene, construction off)", ratioText(bareNs, offNs), "report", "report");
    addRow("10c", "construction geometry per frame (plane, 256-point polhode; CPU time)",
           num(median(geometry) / 1e3, 1) + " µs", num(offNs / 1e6, 2) + " ms (default frame)",
           ratioText(median(geometry), offNs), "report", "report");
    addRow("10d", "phase portrait, running: 8 samples + repaint per 33 ms (CPU time)",
           num((sampleCost + repaint) / 1e6, 2) + " ms", "2 ms", ratioText(sampleCost + repaint, 2e6), "≤ 2 ms",
           verdict(sampleCost + repaint <= 2e6));
    addRow("10e", "phase portrait repaint drawing its picture anew (new motion or turn; CPU time)",
           num(fullRepaint / 1e6, 2) + " ms", "33 ms (repaint period)", ratioText(fullRepaint, 33e6), "report",
           "report");
}

} // namespace bench
