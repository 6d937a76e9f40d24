// SPDX-License-Identifier: GPL-3.0-or-later
// The physics unit on its own, without a window: the coefficients the panel loads, the explicit-
// Euler sub-step the view runs, the speed rescale and the real-time step smoothing.
#include <QtTest>

#include <cmath>
#include <limits>

#include "rigidbody.h"

using namespace kvelta;

class TestRigidBody : public QObject
{
    Q_OBJECT

private slots:
    void coefficientsAndSmallestMoment_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("kx");
        QTest::addColumn<double>("ky");
        QTest::addColumn<double>("kz");
        QTest::addColumn<double>("imin");
        QTest::newRow("1 2 3") << 1.0 << 2.0 << 3.0 << 1.0 << -1.0 << 1.0 / 3 << 1.0;
        QTest::newRow("3 1 2") << 3.0 << 1.0 << 2.0 << 1.0 / 3 << 1.0 << -1.0 << 1.0;
        QTest::newRow("symmetric top") << 1.5 << 1.5 << 3.0 << 1.0 << -1.0 << 0.0 << 1.5;
        QTest::newRow("equal moments") << 2.0 << 2.0 << 2.0 << 0.0 << 0.0 << 0.0 << 2.0;
        // A zero moment: its own coefficient is 0 (that axis keeps its angular velocity), the
        // others stay finite.
        QTest::newRow("Ix = 0") << 0.0 << 1.0 << 2.0 << 0.0 << -2.0 << 0.5 << 0.0;
        QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void coefficientsAndSmallestMoment()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        const EulerCoefficients k = eulerCoefficients(ix, iy, iz);
        QTEST(k.kx, "kx");
        QTEST(k.ky, "ky");
        QTEST(k.kz, "kz");
        QTEST(smallestMoment(ix, iy, iz), "imin");
    }

    void subStepLength_data()
    {
        QTest::addColumn<double>("timeStep");
        QTest::addColumn<int>("iterPerFrame");
        QTest::addColumn<double>("dt");
        QTest::newRow("default") << 0.005 << 1000 << 0.005 / 1000;
        QTest::newRow("one sub-step per tick") << 0.004 << 1 << 0.004;
        QTest::newRow("a million") << 0.01 << 1000000 << 1e-8;
    }

    void subStepLength()
    {
        QFETCH(double, timeStep);
        QFETCH(int, iterPerFrame);
        QFETCH(double, dt);
        const SubStep s = subStep(timeStep, iterPerFrame);
        QCOMPARE(s.dt, dt);
        // The angle factor is the decimal 57.2957795, not the full 180/π.
        QCOMPARE(s.degrees, dt * 57.2957795);
        QVERIFY(s.degrees != dt * (180 / M_PI));
    }

    // Explicit Euler gains exactly dt²·Σ I·(dω/dt)² of 2E per sub-step and dt²·Σ (I·dω/dt)² of
    // |L|², because the first-order terms Σ I·ω·dω/dt and Σ I²·ω·dω/dt of the torque-free
    // equations vanish: a check of the coefficients and of the increment together.
    void subStepGainsSecondOrderOnly_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        QTest::addColumn<double>("wz");
        QTest::newRow("1 2 3") << 1.0 << 2.0 << 3.0 << 0.3 << 1.0 << -0.2;
        QTest::newRow("3 1 2") << 3.0 << 1.0 << 2.0 << -2.0 << 0.5 << 1.5;
        QTest::newRow("symmetric top") << 1.0 << 1.0 << 3.0 << 0.8 << 0.1 << 1.5;
    }

    void subStepGainsSecondOrderOnly()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, wz);
        const double I[3] = {ix, iy, iz};
        const EulerCoefficients k = eulerCoefficients(ix, iy, iz);
        const SubStep s = subStep(0.01, 1); // a coarse step, so that the gain stands out of rounding
        AngularVelocity w{wx, wy, wz};
        double turn[3];
        QVERIFY(eulerSubStep(k, s, w, turn));

        // Euler's equations written from the moments, independently of the unit.
        const double f[3] = {(iy - iz) / ix * wy * wz, (iz - ix) / iy * wz * wx, (ix - iy) / iz * wx * wy};
        double gainE = 0, gainL = 0;
        for (int i = 0; i < 3; ++i) {
            gainE += I[i] * f[i] * f[i] * s.dt * s.dt;
            gainL += I[i] * I[i] * f[i] * f[i] * s.dt * s.dt;
        }
        const double e0 = twiceKineticEnergy(ix, iy, iz, wx, wy, wz);
        const double l0 = angularMomentumSquared(ix, iy, iz, wx, wy, wz);
        const double e1 = twiceKineticEnergy(ix, iy, iz, w.x, w.y, w.z);
        const double l1 = angularMomentumSquared(ix, iy, iz, w.x, w.y, w.z);
        QVERIFY(gainE > 1e-6 * e0);
        QVERIFY2(std::fabs((e1 - e0) - gainE) < 1e-6 * gainE, qPrintable(QString::number(e1 - e0)));
        QVERIFY2(std::fabs((l1 - l0) - gainL) < 1e-6 * gainL, qPrintable(QString::number(l1 - l0)));
        // The increment itself, and the turn made with the new angular velocity.
        QVERIFY(std::fabs(w.x - (wx + f[0] * s.dt)) < 1e-14 && std::fabs(w.y - (wy + f[1] * s.dt)) < 1e-14
                && std::fabs(w.z - (wz + f[2] * s.dt)) < 1e-14);
        QCOMPARE(turn[0], w.x * s.degrees);
        QCOMPARE(turn[1], w.y * s.degrees);
        QCOMPARE(turn[2], w.z * s.degrees);
    }

    void blownUpSubStepKeepsState()
    {
        const EulerCoefficients k = eulerCoefficients(1, 2, 3);
        const SubStep s = subStep(0.005, 10);
        for (double big : {1e200, std::numeric_limits<double>::infinity(), std::nan("")}) {
            AngularVelocity w{big, -big, big};
            double turn[3] = {7, 7, 7};
            QVERIFY(!eulerSubStep(k, s, w, turn));
            QVERIFY(std::isnan(big) ? std::isnan(w.x) : w.x == big);
            QCOMPARE(turn[0], 7.0);
        }
    }

    void speedRescale_data()
    {
        QTest::addColumn<double>("oldSpeed");
        QTest::addColumn<double>("newSpeed");
        QTest::addColumn<double>("expectX"); // of the current x = 3, panel x = 0.5
        QTest::newRow("doubled") << 1.0 << 2.0 << 6.0;
        QTest::newRow("2 to -1 reverses") << 2.0 << -1.0 << -1.5;
        QTest::newRow("to 0 stops") << 1.0 << 0.0 << 0.0;
        QTest::newRow("from 0 reloads the panel") << 0.0 << 4.0 << 2.0;
        QTest::newRow("from -0 reloads the panel") << -0.0 << 4.0 << 2.0;
    }

    void speedRescale()
    {
        QFETCH(double, oldSpeed);
        QFETCH(double, newSpeed);
        QFETCH(double, expectX);
        const AngularVelocity w = rescaledForSpeed({3, -1, 0.25}, oldSpeed, newSpeed, {0.5, 0.1, 0.2});
        QCOMPARE(w.x, expectX);
        if (oldSpeed != 0) {
            QCOMPARE(w.y, -1 * newSpeed / oldSpeed);
            QCOMPARE(w.z, 0.25 * newSpeed / oldSpeed);
        } else {
            QCOMPARE(w.y, 0.1 * newSpeed);
            QCOMPARE(w.z, 0.2 * newSpeed);
        }
    }

    void speedRescaleMultipliesFirst()
    {
        // 0.1 × 3 / 3 is not 0.1 in doubles; the panel has always multiplied first.
        const AngularVelocity w = rescaledForSpeed({0.1, 0.1, 0.1}, 3, 3, {0, 0, 0});
        QCOMPARE(w.x, 0.1 * 3 / 3);
        // A NaN speed is not 0: the (NaN) current value is rescaled, not the panel's reloaded.
        QVERIFY(std::isnan(rescaledForSpeed({1, 1, 1}, std::nan(""), 2, {5, 5, 5}).x));
    }

    void timeStepSmoothing_data()
    {
        QTest::addColumn<double>("previous");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("expected");
        QTest::newRow("200 ticks keep 5 ms") << 0.005 << 200 << 0.005;
        QTest::newRow("100 ticks move a quarter of the way") << 0.005 << 100 << 0.00625;
        QTest::newRow("a tick-less second keeps the step") << 0.005 << 0 << 0.005;
        QTest::newRow("a negative count keeps the step") << 0.007 << -4 << 0.007;
    }

    void timeStepSmoothing()
    {
        QFETCH(double, previous);
        QFETCH(int, n);
        QTEST(smoothedTimeStep(previous, n, 1.0), "expected");
    }

    void timeStepFollowsRealTime()
    {
        // Steady 125 ticks a second: the step converges to 8 ms, the real time per tick.
        double step = 0.005;
        for (int i = 0; i < 60; ++i) step = smoothedTimeStep(step, 125, 1.0);
        QVERIFY(std::fabs(step - 0.008) < 1e-9);
        // Over a two-second period the same count measures twice the time per tick.
        QCOMPARE(smoothedTimeStep(0.016, 125, 2.0), 0.016);
    }
};

QTEST_GUILESS_MAIN(TestRigidBody)
#include "tst_rigidbody.moc"
