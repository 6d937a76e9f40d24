// SPDX-License-Identifier: GPL-3.0-or-later
// Group 1, the model of the motion: a tick's classic sub-steps in doubles (kvelta::Motion, as the
// view runs them) against the loop the view ran before on the GL matrix stack, kept here only to
// measure both in the same run; and the drift of 2E and |L|² after 60 s per method.
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <vector>

#include "benchcommon.h"
#include "glwidget.h"
#include "motion.h"
#include "rigidbody.h"

namespace bench {

namespace {

// The default preset: moments 1, 2, 3, a spin near the middle axis, 1000 sub-steps in a tick of
// 5 ms.
void loadDefault(kvelta::Motion &m, kvelta::MotionMethod method)
{
    for (int i = 0; i < 16; ++i) m.bodyMatrix[i] = (i % 5 == 0) ? 1 : 0;
    m.setMoments(1, 2, 3);
    m.setPanelOmega({0.01, 5, 0.01}, 1);
    m.subSteps = 1000;
    m.restartExact();
    m.setMethod(method);
}

// The tick's classic sub-steps as the view ran them until the model took them over: each turns
// the body matrix by three glRotated about its columns on the GL matrix stack and reads it back.
// Needs the view's context current.
void glStackTick(double bodyMatrix[16], double w[3], double k[3], double dt, int n)
{
    const kvelta::SubStep step = kvelta::subStep(dt, n);
    const kvelta::EulerCoefficients kk{k[0], k[1], k[2]};
    Eigen::Vector3d av(w[0], w[1], w[2]), turn;
    double before[16];
    std::copy(bodyMatrix, bodyMatrix + 16, before);
    for (int i = 0; i < n; ++i) {
        if (!kvelta::eulerSubStep(kk, step, av, turn)) break;
        glLoadIdentity();
        glRotated(turn[0], bodyMatrix[0], bodyMatrix[1], bodyMatrix[2]);
        glRotated(turn[1], bodyMatrix[4], bodyMatrix[5], bodyMatrix[6]);
        glRotated(turn[2], bodyMatrix[8], bodyMatrix[9], bodyMatrix[10]);
        glMultMatrixd(bodyMatrix);
        glGetDoublev(GL_MODELVIEW_MATRIX, bodyMatrix);
    }
    if (!std::equal(before, before + 16, bodyMatrix)) kvelta::orthonormalizeAxes(bodyMatrix);
    w[0] = av.x();
    w[1] = av.y();
    w[2] = av.z();
}

} // namespace

void benchMotion(GLWidget *view)
{
    progress("motion model");
    // A tick's motion at 1,000 classic sub-steps, in thread CPU time, the two ways in turns.
    std::vector<double> doubles, glStack;
    kvelta::Motion m;
    loadDefault(m, kvelta::MotionMethod::Classic);
    double B[16], w[3] = {0.01, 5, 0.01}, k[3] = {m.kx, m.ky, m.kz};
    std::copy(m.bodyMatrix, m.bodyMatrix + 16, B);
    view->makeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int round = 0; round < 41; ++round) {
        for (int i = 0; i < 20; ++i) {
            long long t0 = threadCpuNs();
            m.advance(0.005);
            doubles.push_back(double(threadCpuNs() - t0));
            t0 = threadCpuNs();
            glStackTick(B, w, k, 0.005, 1000);
            glStack.push_back(double(threadCpuNs() - t0));
        }
    }
    glPopMatrix();
    view->doneCurrent();
    const double dTick = median(doubles), gTick = median(glStack);
    // How far the two ways apart after the same 820 ticks (4.1 s): the single precision of the
    // GL stack against doubles.
    double apart = 0;
    for (int i = 0; i < 16; ++i) apart = std::max(apart, std::fabs(B[i] - m.bodyMatrix[i]));
    addRow("1g", "a tick's motion at 1,000 classic sub-steps in doubles (Motion, CPU time)",
           num(dTick / 1e3, 1) + " µs", num(gTick / 1e3, 1) + " µs (the old loop on the GL matrix stack)",
           ratioText(dTick, gTick), "≤ 0.7×", verdict(dTick <= 0.7 * gTick));
    addRow("1h", "largest body-matrix difference of the two after 820 ticks", num(apart, 7), "—", "—", "report",
           "report");

    // 2E and |L|² after 60 s of the default preset, 12,000 ticks of 5 ms, per method.
    struct Method {
        const char *id;
        const char *name;
        kvelta::MotionMethod method;
    };
    const Method methods[] = {{"1i", "classic", kvelta::MotionMethod::Classic},
                              {"1j", "RK4", kvelta::MotionMethod::RungeKutta4},
                              {"1k", "implicit midpoint", kvelta::MotionMethod::Midpoint},
                              {"1l", "exact", kvelta::MotionMethod::Exact}};
    for (const Method &method : methods) {
        kvelta::Motion run;
        loadDefault(run, method.method);
        const double e0 = run.twiceKineticEnergy(), l0 = run.angularMomentumSquared();
        const long long t0 = threadCpuNs();
        for (int i = 0; i < 12000; ++i) run.advance(0.005);
        const double seconds = double(threadCpuNs() - t0) / 1e9;
        const double de = (run.twiceKineticEnergy() - e0) / e0, dl = (run.angularMomentumSquared() - l0) / l0;
        addRow(method.id,
               QString("drift after 60 s, default preset, %1 (%2 s of CPU)").arg(method.name).arg(num(seconds, 2)),
               "2E " + QString::number(de, 'g', 3) + ", L² " + QString::number(dl, 'g', 3), "0", "—", "report",
               "report");
    }
}

} // namespace bench
