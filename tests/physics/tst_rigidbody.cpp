// SPDX-License-Identifier: GPL-3.0-or-later
// The physics unit on its own, without a window: the coefficients the panel loads, the explicit-
// Euler sub-step the view runs, the speed rescale and the real-time step smoothing.
#include <QtTest>

#include <algorithm>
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
        Eigen::Vector3d w(wx, wy, wz), turn;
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
        const double e1 = twiceKineticEnergy(ix, iy, iz, w.x(), w.y(), w.z());
        const double l1 = angularMomentumSquared(ix, iy, iz, w.x(), w.y(), w.z());
        QVERIFY(gainE > 1e-6 * e0);
        QVERIFY2(std::fabs((e1 - e0) - gainE) < 1e-6 * gainE, qPrintable(QString::number(e1 - e0)));
        QVERIFY2(std::fabs((l1 - l0) - gainL) < 1e-6 * gainL, qPrintable(QString::number(l1 - l0)));
        // The increment itself, and the turn made with the new angular velocity.
        QVERIFY(std::fabs(w.x() - (wx + f[0] * s.dt)) < 1e-14 && std::fabs(w.y() - (wy + f[1] * s.dt)) < 1e-14
                && std::fabs(w.z() - (wz + f[2] * s.dt)) < 1e-14);
        QCOMPARE(turn.x(), w.x() * s.degrees);
        QCOMPARE(turn.y(), w.y() * s.degrees);
        QCOMPARE(turn.z(), w.z() * s.degrees);
    }

    void blownUpSubStepKeepsState()
    {
        const EulerCoefficients k = eulerCoefficients(1, 2, 3);
        const SubStep s = subStep(0.005, 10);
        for (double big : {1e200, std::numeric_limits<double>::infinity(), std::nan("")}) {
            Eigen::Vector3d w(big, -big, big), turn(7, 7, 7);
            QVERIFY(!eulerSubStep(k, s, w, turn));
            QVERIFY(std::isnan(big) ? std::isnan(w.x()) : w.x() == big);
            QCOMPARE(turn.x(), 7.0);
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
        const Eigen::Vector3d w = rescaledForSpeed({3, -1, 0.25}, oldSpeed, newSpeed, {0.5, 0.1, 0.2});
        QCOMPARE(w.x(), expectX);
        if (oldSpeed != 0) {
            QCOMPARE(w.y(), -1 * newSpeed / oldSpeed);
            QCOMPARE(w.z(), 0.25 * newSpeed / oldSpeed);
        } else {
            QCOMPARE(w.y(), 0.1 * newSpeed);
            QCOMPARE(w.z(), 0.2 * newSpeed);
        }
    }

    void speedRescaleMultipliesFirst()
    {
        // 0.1 × 3 / 3 is not 0.1 in doubles; the panel has always multiplied first.
        const Eigen::Vector3d w = rescaledForSpeed({0.1, 0.1, 0.1}, 3, 3, {0, 0, 0});
        QCOMPARE(w.x(), 0.1 * 3 / 3);
        // A NaN speed is not 0: the (NaN) current value is rescaled, not the panel's reloaded.
        QVERIFY(std::isnan(rescaledForSpeed({1, 1, 1}, std::nan(""), 2, {5, 5, 5}).x()));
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

    // A turned body matrix stretched and sheared by 1e-3 (far more than a tick's rounding): the
    // mended one is a rotation to the last bits, the nearest one (the orthogonal polar factor M of
    // the damaged D = M·P, P symmetric, so MᵀD is symmetric), moves no axis by more than the
    // damage, and keeps the rest of the matrix.
    void orthonormalizedAxes()
    {
        const double c = std::cos(0.7), s = std::sin(0.7);
        // A turn by 0.7 rad about Z, then about X by the same angle, columns X, Y, Z.
        const double R[3][3] = {{c, s, 0}, {-s * c, c * c, s}, {s * s, -c * s, c}};
        double m[16] = {0};
        const double damage[3][3] = {{1e-3, -4e-4, 2e-4}, {7e-4, -1e-3, 3e-4}, {-2e-4, 5e-4, 9e-4}};
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) m[4 * col + row] = R[col][row] + damage[col][row];
        m[12] = 0.25, m[13] = -0.5, m[14] = 2, m[15] = 1;
        double before[16];
        std::copy(m, m + 16, before);

        orthonormalizeAxes(m);

        auto dot = [&m](int a, int b) {
            return m[4 * a] * m[4 * b] + m[4 * a + 1] * m[4 * b + 1] + m[4 * a + 2] * m[4 * b + 2];
        };
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) QVERIFY(std::fabs(dot(a, b) - (a == b ? 1 : 0)) < 1e-15);
        // Right-handed: Z = X × Y.
        QVERIFY(std::fabs(m[8] - (m[1] * m[6] - m[2] * m[5])) < 1e-15);
        QVERIFY(std::fabs(m[9] - (m[2] * m[4] - m[0] * m[6])) < 1e-15);
        QVERIFY(std::fabs(m[10] - (m[0] * m[5] - m[1] * m[4])) < 1e-15);
        // MᵀD symmetric, to the rounding of sums of three products of numbers near 1.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                double ab = 0, ba = 0;
                for (int r = 0; r < 3; ++r) {
                    ab += m[4 * a + r] * before[4 * b + r];
                    ba += m[4 * b + r] * before[4 * a + r];
                }
                QVERIFY2(std::fabs(ab - ba) < 1e-15,
                         qPrintable(QString("MᵀD[%1][%2] off by %3").arg(a).arg(b).arg(ab - ba)));
            }
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) QVERIFY(std::fabs(m[4 * col + row] - R[col][row]) < 3e-3);
        for (int i : {3, 7, 11, 12, 13, 14, 15}) QCOMPARE(m[i], before[i]);

        // A matrix that is a rotation already stays one, within rounding.
        double again[16];
        std::copy(m, m + 16, again);
        orthonormalizeAxes(again);
        for (int i = 0; i < 16; ++i) QVERIFY(std::fabs(again[i] - m[i]) < 1e-15);
    }

    // The largest |ω| of the motion through a state, against the largest one met by a fine
    // Runge–Kutta integration over 40 s (several turns of each polhode here). The integration
    // samples every 1e-3 s, so it misses the top by at most about |ω''| (1e-3)² / 8, far below the
    // 1e-6 allowed.
    void largestAngularSpeedOfTheMotion_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        QTest::addColumn<double>("wz");
        QTest::newRow("intermediate axis flip") << 1.0 << 2.0 << 3.0 << 0.1 << 2.0 << 0.1;
        QTest::newRow("about the smallest axis") << 1.0 << 2.0 << 3.0 << 2.0 << 1.0 << 0.0;
        QTest::newRow("about the largest axis") << 1.0 << 2.0 << 3.0 << 0.2 << 0.3 << 2.0;
        QTest::newRow("near its longest") << 2.0 << 1.0 << 3.0 << 0.3 << 3.0 << 0.0;
        QTest::newRow("symmetric top") << 1.0 << 1.0 << 2.0 << 0.5 << 0.0 << 3.0;
        QTest::newRow("flat plate") << 1.0 << 2.0 << 3.0 << 1.0 << -0.5 << 0.7;
    }

    void largestAngularSpeedOfTheMotion()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, wz);
        const double I[3] = {ix, iy, iz};
        auto rate = [&I](const double *w, double *d) {
            d[0] = (I[1] - I[2]) / I[0] * w[1] * w[2];
            d[1] = (I[2] - I[0]) / I[1] * w[0] * w[2];
            d[2] = (I[0] - I[1]) / I[2] * w[0] * w[1];
        };
        double w[3] = {wx, wy, wz}, largest = 0;
        const double h = 1e-4;
        for (int n = 0; n < 400000; ++n) {
            double k[4][3], tmp[3];
            rate(w, k[0]);
            for (int i = 0; i < 3; ++i) tmp[i] = w[i] + h / 2 * k[0][i];
            rate(tmp, k[1]);
            for (int i = 0; i < 3; ++i) tmp[i] = w[i] + h / 2 * k[1][i];
            rate(tmp, k[2]);
            for (int i = 0; i < 3; ++i) tmp[i] = w[i] + h * k[2][i];
            rate(tmp, k[3]);
            for (int i = 0; i < 3; ++i) w[i] += h / 6 * (k[0][i] + 2 * k[1][i] + 2 * k[2][i] + k[3][i]);
            if (n % 10 == 0) largest = std::max(largest, std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
        }
        const double got = largestAngularSpeed(ix, iy, iz, wx, wy, wz);
        QVERIFY2(std::fabs(got - largest) < 1e-6 * largest,
                 qPrintable(QString("%1, integrated %2").arg(got, 0, 'g', 12).arg(largest, 0, 'g', 12)));
        // The same from any later state of the motion.
        QVERIFY(std::fabs(largestAngularSpeed(ix, iy, iz, w[0], w[1], w[2]) - got) < 1e-9 * got);
    }
};

QTEST_GUILESS_MAIN(TestRigidBody)
#include "tst_rigidbody.moc"
