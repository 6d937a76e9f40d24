// SPDX-License-Identifier: GPL-3.0-or-later
// The timer-driven integrator of the view, on a real, shown view: its ticks against the closed form
// of the exact motion within explicit Euler's own error, and its invariants over a long run.
#include <QtTest>

#include <cmath>
#include <cstring>

#include "glmath.h"
#include "glframe.h"
#include "glwidget.h"
#include "exactmotion.h"
#include "rowmajor.h"
#include "rigidbody.h"

using glmath::Mat;

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool allFinite(const double *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

} // namespace

class TestIntegrator : public QObject
{
    Q_OBJECT

private:
    GLWidget *view = nullptr;

    void setMoments(double ix, double iy, double iz) { glframe::loadMoments(view, ix, iy, iz); }

    void setOmega(double x, double y, double z)
    {
        view->omegaX = x;
        view->omegaY = y;
        view->omegaZ = z;
    }

    void tick() { QVERIFY(QMetaObject::invokeMethod(view, "rotate")); }

private slots:
    void initTestCase()
    {
        view = glframe::showDataView(200, 200);
        QVERIFY(view);
    }
    void cleanupTestCase() { delete view; }

    void init()
    {
        view->pause();
        glmath::toArray(glmath::identity(), view->bodyMatrix);
        glmath::toArray(glmath::identity(), view->viewMatrix);
        view->drawLines = false;
        view->drawEllipsoid = true;
        view->freeMemoryOfDrawLines();
        view->frameCount = 0;
        view->timeStep = 0.005;
        view->iterPerFrame = 1000;
        setMoments(1, 1, 1);
        setOmega(0, 0, 0);
    }

    void ticksFollowExplicitEuler_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        QTest::addColumn<double>("wz");
        QTest::addColumn<double>("timeStep");
        QTest::addColumn<int>("iterPerFrame");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("startTurn"); // degrees about (1, 2, 3), the orientation to start from

        QTest::newRow("asymmetric") << 1.0 << 2.0 << 3.0 << 0.3 << 1.0 << 0.2 << 0.005 << 100 << 3 << 0.0;
        QTest::newRow("unstable middle axis") << 1.0 << 2.0 << 3.0 << 0.01 << 3.0 << 0.02 << 0.01 << 50 << 6 << 40.0;
        QTest::newRow("fast, coarse steps") << 1.0 << 1.5 << 4.0 << 2.0 << -1.0 << 3.0 << 0.02 << 10 << 20 << -75.0;
        QTest::newRow("one sub-step per tick") << 2.0 << 5.0 << 3.0 << -1.0 << 0.5 << 2.5 << 0.004 << 1 << 200 << 10.0;
        QTest::newRow("negative speed") << 3.0 << 1.0 << 2.0 << -0.7 << -2.0 << -1.1 << 0.005 << 30 << 10 << 0.0;
        QTest::newRow("equal moments") << 2.0 << 2.0 << 2.0 << 1.0 << -2.0 << 0.5 << 0.005 << 40 << 5 << 120.0;
    }

    // Each tick advances the body by explicit Euler's sub-steps and records one trace point; the
    // result lies on the exact motion from the same start within the method's own error. Euler
    // errs by h²/2·|ÿ| a sub-step, n = t/h of them: t·h/2·|ÿ|. For ω (relative to |ω|)
    // |ω̈| ≤ 2·k²·|ω|³, for the orientation |R̈| = |[ω]×² + [ω̇]×| ≤ (1 + k)·|ω|², with k the largest
    // |coefficient|; a factor 4 covers the growth of the error over these short runs, and 1e-6
    // the rounding of the start orientation.
    void ticksFollowExplicitEuler()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, wz);
        QFETCH(double, timeStep);
        QFETCH(int, iterPerFrame);
        QFETCH(int, ticks);
        QFETCH(double, startTurn);

        setMoments(ix, iy, iz);
        setOmega(wx, wy, wz);
        view->timeStep = timeStep;
        view->iterPerFrame = iterPerFrame;
        const Mat start = glmath::rotation(startTurn, 1, 2, 3);
        glmath::toArray(start, view->bodyMatrix);
        view->drawLines = true;
        view->drawX = view->drawY = view->drawZ = true;

        for (int t = 1; t <= ticks; ++t) {
            tick();
            QCOMPARE(view->frameCount, t);
            // Each tick repaints at once, and the paint records one trace point.
            QCOMPARE(view->xLinesEnd, 2 + 3 * t);
        }
        const double w0[3] = {wx, wy, wz}, w = std::sqrt(wx * wx + wy * wy + wz * wz);
        double wt[3], Rt[9];
        rowmajor::at(kvelta::ExactMotion(ix, iy, iz, rowmajor::vec(w0), kvelta::rotationFromBodyMatrix(start.data())),
                     ticks * timeStep, wt, Rt);
        const double k = std::fmax(std::fabs(view->kx), std::fmax(std::fabs(view->ky), std::fabs(view->kz)));
        const double errorScale = 4 * ticks * timeStep * (timeStep / iterPerFrame) / 2 * w * w;
        const double dw = std::sqrt(std::pow(view->omegaX - wt[0], 2) + std::pow(view->omegaY - wt[1], 2)
                                    + std::pow(view->omegaZ - wt[2], 2))
                          / w;
        const double dR =
            (kvelta::rotationFromBodyMatrix(view->bodyMatrix) - rowmajor::matrix(Rt)).cwiseAbs().maxCoeff();
        QVERIFY2(dw <= errorScale * 2 * k * k + 1e-12 && dR <= errorScale * (1 + k) + 1e-6,
                 qPrintable(QString("ω off by %1 (allowed %2), orientation by %3 (allowed %4)")
                                .arg(dw)
                                .arg(errorScale * 2 * k * k)
                                .arg(dR)
                                .arg(errorScale * (1 + k) + 1e-6)));
        // The body must really have moved (a still body would also pass a loose match).
        QVERIFY(glmath::maxDiff(start, view->bodyMatrix) > 1e-3);
        QCOMPARE(glmath::maxDiff(glmath::identity(), view->viewMatrix), 0.0);

        if (ix == iy && iy == iz) {
            // No coefficient: the angular velocity never changes, not even by rounding.
            QVERIFY(sameBits(view->omegaX, wx) && sameBits(view->omegaY, wy) && sameBits(view->omegaZ, wz));
        }
    }

    void symmetricTopPrecesses()
    {
        // Ix = Iy: omegaZ is constant and (omegaX, omegaY) turns at (Iz - Ix) / Ix * omegaZ.
        const double ix = 1.0, iz = 3.0, wz = 1.5;
        setMoments(ix, ix, iz);
        QCOMPARE(view->kz, 0.0);
        setOmega(0.8, 0.0, wz);
        view->timeStep = 0.01;
        view->iterPerFrame = 1000;
        const int ticks = 100; // one simulated second in sub-steps of 1e-5 s
        for (int t = 0; t < ticks; ++t) tick();

        QVERIFY(sameBits(view->omegaZ, wz));
        const double rate = (iz - ix) / ix * wz;
        const double phase = rate * ticks * view->timeStep;
        // Explicit Euler lets the amplitude grow by about exp(rate^2 dt^2 n / 2) = 1 + 5e-5 here.
        QVERIFY2(std::fabs(view->omegaX - 0.8 * std::cos(phase)) < 1e-4, qPrintable(QString::number(view->omegaX)));
        QVERIFY2(std::fabs(view->omegaY - 0.8 * std::sin(phase)) < 1e-4, qPrintable(QString::number(view->omegaY)));
    }

    // A long run at the program's defaults, the first preset (the intermediate-axis flip, 1000
    // sub-steps in a tick of 5 ms, 500 s): each tick brings the matrix back to a rotation, and
    // explicit Euler's invariants move only as the method makes them. Each sub-step adds exactly
    // h²·Σ I·(dω/dt)² to 2E and h²·Σ (I·dω/dt)² to |L|² (tests/physics/tst_rigidbody.cpp), so both
    // only grow, and by at most n·h² times the largest such term: |dωᵢ/dt| = |kᵢ·ωⱼ·ωₖ| ≤
    // |kᵢ|·|ω|²/2, with |ω| at most the largest angular speed of the motion at the end (its
    // invariants are the largest of the run) and I ≤ 3.
    void bodyStaysARotationOverALongRun()
    {
        setMoments(1, 2, 3);
        setOmega(0.01, 5, 0.01);
        view->timeStep = 0.005;
        view->iterPerFrame = 1000;
        const double e0 = kvelta::twiceKineticEnergy(1, 2, 3, 0.01, 5, 0.01);
        const double l0 = kvelta::angularMomentumSquared(1, 2, 3, 0.01, 5, 0.01);
        // The ticks integrate as on screen; only the paint after each is left out, to be quick.
        view->setUpdatesEnabled(false);
        double worst = 0;
        const int ticks = 100000;
        for (int t = 1; t <= ticks; ++t) {
            tick();
            // Axis lengths and the angles between them: B^T B against the unit matrix.
            const double *B = view->bodyMatrix;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    const double dot = B[4 * a] * B[4 * b] + B[4 * a + 1] * B[4 * b + 1] + B[4 * a + 2] * B[4 * b + 2];
                    worst = std::fmax(worst, std::fabs(dot - (a == b ? 1 : 0)));
                }
        }
        view->setUpdatesEnabled(true);
        QVERIFY2(worst < 1e-12, qPrintable(QString("B^T B is off the unit matrix by %1").arg(worst)));
        const double wx = view->omegaX, wy = view->omegaY, wz = view->omegaZ;
        const double gainE = kvelta::twiceKineticEnergy(1, 2, 3, wx, wy, wz) - e0;
        const double gainL = kvelta::angularMomentumSquared(1, 2, 3, wx, wy, wz) - l0;
        const double wMax = kvelta::largestAngularSpeed(1, 2, 3, wx, wy, wz);
        const double h = view->timeStep / view->iterPerFrame, n = double(ticks) * view->iterPerFrame;
        const double f2 = (view->kx * view->kx + view->ky * view->ky + view->kz * view->kz) * std::pow(wMax, 4) / 4;
        QVERIFY2(gainE > 0 && gainE <= n * h * h * 3 * f2 && gainL > 0 && gainL <= n * h * h * 9 * f2,
                 qPrintable(QString("2E gained %1, |L|² %2; at most %3 and %4")
                                .arg(gainE)
                                .arg(gainL)
                                .arg(n * h * h * 3 * f2)
                                .arg(n * h * h * 9 * f2)));
        // The flip has happened many times over: the run went through the whole motion.
        QVERIFY(std::fabs(view->omegaY) > 1);
    }

    void tickWithoutSubSteps_data()
    {
        QTest::addColumn<int>("iterPerFrame");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        QTest::addColumn<double>("wz");
        // No sub-step at all: nothing moves, whatever the angular velocity.
        QTest::newRow("iterPerFrame 0") << 0 << 0.5 << 1.0 << -2.0;
        QTest::newRow("iterPerFrame -3") << -3 << 0.5 << 1.0 << -2.0;
        // Speed 0: all omegas 0, the sub-steps run but turn nothing.
        QTest::newRow("speed 0") << 100 << 0.0 << 0.0 << 0.0;
    }

    void tickWithoutSubSteps()
    {
        QFETCH(int, iterPerFrame);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, wz);
        setMoments(1, 2, 3);
        setOmega(wx, wy, wz);
        view->iterPerFrame = iterPerFrame;
        Mat start = glmath::rotation(33, -1, 2, 0.5);
        for (double &v : start) v = float(v);
        glmath::toArray(start, view->bodyMatrix);
        view->drawLines = true;
        view->drawX = true;
        for (int t = 1; t <= 5; ++t) {
            tick();
            QCOMPARE(view->frameCount, t);
            QCOMPARE(view->xLinesEnd, 2 + 3 * t);
        }
        for (int i = 0; i < 16; ++i) QCOMPARE(view->bodyMatrix[i], start[i]);
        QVERIFY(sameBits(view->omegaX, wx) && sameBits(view->omegaY, wy) && sameBits(view->omegaZ, wz));
    }

    void eulerCoefficient_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("I");
        QTest::addColumn<double>("k");
        QTest::newRow("(3 - 2) / 2") << 3.0 << 2.0 << 2.0 << 0.5;
        QTest::newRow("(1 - 4) / 3") << 1.0 << 4.0 << 3.0 << -1.0;
        QTest::newRow("zero moment") << 3.0 << 2.0 << 0.0 << 0.0;
        QTest::newRow("negative moment") << 3.0 << 2.0 << -1.0 << 0.0;
        QTest::newRow("zero moment, equal others") << 2.0 << 2.0 << 0.0 << 0.0;
    }

    void eulerCoefficient()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, I);
        QFETCH(double, k);
        const double got = GLWidget::eulerCoefficient(a, b, I);
        QVERIFY(std::isfinite(got));
        QCOMPARE(got, k);
    }

    void degenerateBodiesStayFinite_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("w"); // all three components
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        QTest::addColumn<double>("scaleZ");
        QTest::addColumn<bool>("moves");

        // A zero moment: its axis gets the longest semi-axis, the smallest positive moment stands in for Imin.
        QTest::newRow("Ix = 0") << 0.0 << 1.0 << 2.0 << 2.0 << 1.0 << 1.0 << std::sqrt(0.5) << true;
        QTest::newRow("Iy = Iz = 0") << 4.0 << 0.0 << 0.0 << 2.0 << 1.0 << 1.0 << 1.0 << true;
        QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 2.0 << 1.0 << 1.0 << 1.0 << true;
        // Absurd speed times omega: the first sub-step would overflow, so the tick keeps the state.
        QTest::newRow("huge omega") << 1.0 << 2.0 << 3.0 << 1e200 << 1.0 << std::sqrt(0.5) << std::sqrt(1.0 / 3)
                                    << false;
        // Large enough that explicit Euler blows up within a tick.
        QTest::newRow("blows up") << 1.0 << 2.0 << 3.0 << 1e12 << 1.0 << std::sqrt(0.5) << std::sqrt(1.0 / 3) << true;
    }

    void degenerateBodiesStayFinite()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, w);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        QFETCH(double, scaleZ);
        QFETCH(bool, moves);

        setMoments(ix, iy, iz);
        setOmega(w, -w, w);
        view->iterPerFrame = 100;
        for (int t = 1; t <= 20; ++t) tick();
        QCOMPARE(view->frameCount, 20);

        const double omega[3] = {view->omegaX, view->omegaY, view->omegaZ};
        QVERIFY(allFinite(omega, 3));
        QVERIFY(allFinite(view->bodyMatrix, 16));
        QVERIFY(allFinite(&view->kx, 1) && allFinite(&view->ky, 1) && allFinite(&view->kz, 1));
        QCOMPARE(glmath::maxDiff(glmath::identity(), view->bodyMatrix) > 0, moves);
        if (!moves) QCOMPARE(view->omegaX, w);

        QCOMPARE(view->ellipsoidScale(view->Ix), scaleX);
        QCOMPARE(view->ellipsoidScale(view->Iy), scaleY);
        QCOMPARE(view->ellipsoidScale(view->Iz), scaleZ);
    }

    void timerDrivesTheTicks()
    {
        setMoments(1, 2, 3);
        setOmega(0.1, 0.2, 0.3);
        view->iterPerFrame = 10;
        view->animate();
        QVERIFY(view->timer->isActive());
        QCOMPARE(view->timer->interval(), 4);
        QTRY_VERIFY(view->frameCount >= 3);
        QVERIFY(glmath::maxDiff(glmath::identity(), view->bodyMatrix) > 0);

        // Starting a running timer again restarts its interval: once the current one has run
        // out (no events are handled meanwhile), animate() gives a fresh one.
        QElapsedTimer overdue;
        overdue.start();
        while (view->timer->remainingTime() > 0 && overdue.elapsed() < 5000) {}
        QCOMPARE(view->timer->remainingTime(), 0);
        view->animate();
        QVERIFY(view->timer->isActive());
        QVERIFY(view->timer->remainingTime() > 0);

        view->pause();
        QVERIFY(!view->timer->isActive());
        const int frames = view->frameCount;
        const double wx = view->omegaX;
        // Pausing a stopped timer changes nothing.
        view->pause();
        QVERIFY(!view->timer->isActive());
        // As long as the timer would take for several ticks, measured by a timer of its own.
        int ticks = 0;
        QTimer reference;
        connect(&reference, &QTimer::timeout, [&ticks] { ++ticks; });
        reference.start(4);
        QVERIFY(QTest::qWaitFor([&ticks] { return ticks >= 8; }));
        QCOMPARE(view->frameCount, frames);
        QVERIFY(sameBits(view->omegaX, wx));
    }
};

QTEST_MAIN(TestIntegrator)
#include "tst_integrator.moc"
