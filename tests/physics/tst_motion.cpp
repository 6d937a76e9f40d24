// SPDX-License-Identifier: GPL-3.0-or-later
// The model of the motion without a display: every method against the closed form of the exact
// motion (tested on its own against a fine numerical reference in tst_exactmotion), the midpoint
// rule's invariants over a long run, Speed as a rescaling of time, and the switch to Exact.
#include <QtTest>

#include <Eigen/Geometry>

#include <cmath>
#include <limits>

#include "motion.h"
#include "rigidbody.h"

using namespace kvelta;
using Eigen::Matrix3d;
using Eigen::Vector3d;

Q_DECLARE_METATYPE(kvelta::MotionMethod)
Q_DECLARE_METATYPE(Eigen::Vector3d)

namespace {

// A start orientation away from the axes, so that no error hides in a zero component.
Matrix3d startOrientation()
{
    return Eigen::AngleAxisd(0.7, Vector3d(1, 2, 3).normalized()).toRotationMatrix();
}

struct Truth {
    Vector3d w;
    Matrix3d R;
};

Truth exactAt(const Vector3d &I, const Vector3d &w0, const Matrix3d &R0, double t)
{
    const ExactMotion e(I.x(), I.y(), I.z(), w0, R0);
    Truth truth;
    e.at(t, truth.w, truth.R);
    return truth;
}

void start(Motion &m, const Vector3d &I, const Vector3d &w0, MotionMethod method, int subSteps, double speed = 1)
{
    m.setMoments(I.x(), I.y(), I.z());
    m.setPanelOmega(w0, speed);
    m.setOrientation(startOrientation());
    m.subSteps = subSteps;
    m.restartExact();
    m.setMethod(method);
}

// The larger of the errors of ω (relative to |ω₀|) and of the orientation (absolute) at time t.
double errorAfter(const Vector3d &I, const Vector3d &w0, MotionMethod method, double tick, int subSteps, int ticks)
{
    Motion m;
    start(m, I, w0, method, subSteps);
    for (int i = 0; i < ticks; ++i)
        if (m.advance(tick) != Motion::Result::Moved) return std::numeric_limits<double>::infinity();
    const Truth truth = exactAt(I, w0, startOrientation(), tick * ticks);
    const double dw = (m.angularVelocity() - truth.w).norm() / w0.norm();
    const double dR = (m.orientation() - truth.R).cwiseAbs().maxCoeff();
    return std::fmax(dw, dR);
}

void addBodies()
{
    QTest::addColumn<Vector3d>("I");
    QTest::addColumn<Vector3d>("w0");
    // Both regimes, next to the separatrix on either side of it, and both kinds of symmetric top.
    QTest::newRow("about the largest axis") << Vector3d(1, 2, 3) << Vector3d(0.4, 0.3, 1.2);
    QTest::newRow("about the smallest axis") << Vector3d(1, 2, 3) << Vector3d(1.5, 0.4, 0.2);
    // L² − 2E·Iy = Σ Iᵢ(Iᵢ − Iy)ωᵢ² = 3ωz² − ωx², here ∓3.5e-4 against 2E·Iy ≈ 9: the polhode
    // passes close by the middle axis, on either side of the separatrix.
    QTest::newRow("near the separatrix, about the smallest") << Vector3d(1, 2, 3) << Vector3d(0.2, 1.5, 0.114);
    QTest::newRow("near the separatrix, about the largest") << Vector3d(1, 2, 3) << Vector3d(0.2, 1.5, 0.116);
    QTest::newRow("prolate top") << Vector3d(2, 2, 1) << Vector3d(0.6, -0.3, 2.0);
    QTest::newRow("oblate top") << Vector3d(1, 1, 2) << Vector3d(0.5, 0.2, 1.5);
}

} // namespace

class TestMotion : public QObject
{
    Q_OBJECT

private slots:
    // Each stepping method converges to the closed form at its order: halving the sub-step
    // divides the error at t = 4 s by 2^p (p = 1 for explicit Euler, 2 for the midpoint rule, 4
    // for RK4). The ratio is taken between sub-steps small enough for the leading error term to
    // rule (|ω|·h ≤ 2.5e-4 for Euler, 1e-2 for the others) and large enough that the error stays
    // far above rounding (RK4: (|ω|h)⁴·|ω|t ≈ 1e-8·… ≫ 1e-13). Near the separatrix the error
    // grows as the motion nears the middle axis, but by the same factor at both sub-steps, so the
    // ratio holds; it is allowed 30 % either way for the next-order term. The absolute error is
    // bounded as well, by what the order promises with room for the separatrix's growth.
    void steppingMethodsConvergeAtTheirOrder_data() { addBodies(); }

    void steppingMethodsConvergeAtTheirOrder()
    {
        QFETCH(Vector3d, I);
        QFETCH(Vector3d, w0);
        struct Case {
            MotionMethod method;
            int order;
            int subSteps; // per tick of 0.01 s; the finer run has twice as many
            double bound; // the error allowed at the coarser step
        };
        const Case cases[] = {
            {MotionMethod::Classic, 1, 100, 2e-2},
            {MotionMethod::Midpoint, 2, 2, 2e-3},
            {MotionMethod::RungeKutta4, 4, 2, 1e-6},
        };
        for (const Case &c : cases) {
            const double coarse = errorAfter(I, w0, c.method, 0.01, c.subSteps, 400);
            const double fine = errorAfter(I, w0, c.method, 0.01, 2 * c.subSteps, 400);
            const double ratio = coarse / fine, expected = std::pow(2.0, c.order);
            QVERIFY2(coarse < c.bound && ratio > 0.7 * expected && ratio < 1.3 * expected,
                     qPrintable(QString("%1: error %2 at %3 sub-steps, %4 at twice as many (ratio %5, expected %6)")
                                    .arg(motionMethodName(c.method))
                                    .arg(coarse)
                                    .arg(c.subSteps)
                                    .arg(fine)
                                    .arg(ratio)
                                    .arg(expected)));
        }
        // The exact method is the closed form itself, reached through the model's clock: 400
        // additions of 0.01 differ from 4 by a few roundings, which moves ω by ~1e-15.
        QVERIFY(errorAfter(I, w0, MotionMethod::Exact, 0.01, 1, 400) < 1e-12);
    }

    // The implicit midpoint rule keeps 2E and |L|² to rounding: 10⁵ steps of 0.01 s (a thousand
    // seconds, hundreds of flips) move neither by more than 1e-13 of its value. Each step solves
    // to the rounding of ω (≈1e-16 relative), and those errors add up as a random walk,
    // √10⁵·1e-16 ≈ 3e-14. The orientation stays a rotation, as the Cayley map's are.
    void midpointKeepsTheInvariants_data() { addBodies(); }

    void midpointKeepsTheInvariants()
    {
        QFETCH(Vector3d, I);
        QFETCH(Vector3d, w0);
        Motion m;
        start(m, I, w0, MotionMethod::Midpoint, 1);
        const double e0 = m.twiceKineticEnergy(), l0 = m.angularMomentumSquared();
        for (int i = 0; i < 100000; ++i) QCOMPARE(m.advance(0.01), Motion::Result::Moved);
        const double de = std::fabs(m.twiceKineticEnergy() - e0) / e0;
        const double dl = std::fabs(m.angularMomentumSquared() - l0) / l0;
        QVERIFY2(de < 1e-13 && dl < 1e-13, qPrintable(QString("2E off by %1, |L|² by %2").arg(de).arg(dl)));
        const Matrix3d R = m.orientation();
        QVERIFY((R.transpose() * R - Matrix3d::Identity()).cwiseAbs().maxCoeff() < 1e-13);
        // The body did move through the motion: ω is not where it started.
        QVERIFY((m.angularVelocity() - w0).norm() > 1e-3 * w0.norm() || I.x() == I.y());
    }

    // At Speed s the body moves as at Speed 1 sampled at s·t, with ω multiplied by s; a negative
    // Speed runs the motion backwards. RK4 with sub-steps of |s|·2.5e-4 s is within 1e-9 of the
    // closed form here ((|ω|·h)⁴·|ω|·t ≈ 1e-13·…), so the comparison sees the speed handling only.
    void speedRescalesTime_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<MotionMethod>("method");
        for (double s : {2.0, 0.5, -1.0, -3.0}) {
            QTest::addRow("RK4 at %g", s) << s << MotionMethod::RungeKutta4;
            QTest::addRow("exact at %g", s) << s << MotionMethod::Exact;
        }
    }

    void speedRescalesTime()
    {
        QFETCH(double, speed);
        QFETCH(MotionMethod, method);
        const Vector3d I(1, 2, 3), panel(0.1, 2, 0.1);
        Motion m;
        start(m, I, panel, method, 40, speed);
        QVERIFY((m.angularVelocity() - panel * speed).norm() < 1e-15 * panel.norm());
        for (int i = 0; i < 300; ++i) m.advance(0.01);
        const Truth truth = exactAt(I, panel, startOrientation(), speed * 3.0);
        QVERIFY2((m.angularVelocity() - speed * truth.w).norm() < 1e-9 * std::fabs(speed),
                 qPrintable(QString("ω off by %1").arg((m.angularVelocity() - speed * truth.w).norm())));
        QVERIFY((m.orientation() - truth.R).cwiseAbs().maxCoeff() < 1e-9);
        QVERIFY((m.panelOmega() - truth.w).norm() < 1e-9);
    }

    // Turning Speed to its negative retraces the motion: as many ticks back bring the body to the
    // start, to the method's own error (the explicit Euler's first-order drift does not undo
    // itself: it is allowed its error over both ways, |ω|·h·|ω|t ≈ 1e-2 here).
    void negativeSpeedRetraces_data()
    {
        QTest::addColumn<MotionMethod>("method");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("classic") << MotionMethod::Classic << 2e-2;
        QTest::newRow("RK4") << MotionMethod::RungeKutta4 << 1e-9;
        QTest::newRow("midpoint") << MotionMethod::Midpoint << 1e-9; // symmetric: its own inverse
        QTest::newRow("exact") << MotionMethod::Exact << 1e-12;
    }

    void negativeSpeedRetraces()
    {
        QFETCH(MotionMethod, method);
        QFETCH(double, tolerance);
        const Vector3d panel(0.1, 2, 0.1);
        Motion m;
        start(m, Vector3d(1, 2, 3), panel, method, 100);
        for (int i = 0; i < 500; ++i) m.advance(0.01);
        QVERIFY((m.orientation() - startOrientation()).cwiseAbs().maxCoeff() > 0.1);
        m.setSpeed(-1, panel);
        QCOMPARE(m.speed, -1.0);
        for (int i = 0; i < 500; ++i) m.advance(0.01);
        const double dR = (m.orientation() - startOrientation()).cwiseAbs().maxCoeff();
        const double dw = (m.angularVelocity() + panel).norm() / panel.norm();
        QVERIFY2(dR < tolerance && dw < tolerance, qPrintable(QString("back to %1, ω %2").arg(dR).arg(dw)));
    }

    // Choosing Exact after a drifted classic run gives the exact motion of what was started, at
    // the time reached, not a new start from the drifted state; choosing another method goes on
    // from the body as it is.
    void exactTakesTheTrueMotion()
    {
        const Vector3d I(1, 2, 3), panel(0.1, 2, 0.1);
        Motion m;
        start(m, I, panel, MotionMethod::Classic, 2);
        const double e0 = m.twiceKineticEnergy();
        for (int i = 0; i < 3000; ++i) m.advance(0.01);
        QVERIFY(std::fabs(m.twiceKineticEnergy() - e0) > 1e-2 * e0);
        QVERIFY(m.exactApart > 1);
        m.setMethod(MotionMethod::Exact);
        const Truth truth = exactAt(I, panel, startOrientation(), m.exactTime);
        QVERIFY((m.angularVelocity() - truth.w).norm() < 1e-9);
        QVERIFY(std::fabs(m.twiceKineticEnergy() - e0) < 1e-12 * e0);
        QCOMPARE(m.exactApart, 0.0);
        const Matrix3d there = m.orientation();
        m.setMethod(MotionMethod::RungeKutta4);
        QCOMPARE(m.orientation(), there);
        QCOMPARE(m.steppingMethod(), MotionMethod::RungeKutta4);
    }

    // Absurd inputs blow the stepping methods up: the advance is refused and the state stays the
    // last finite one. Exact mode without a closed form (a zero moment) holds the body still.
    void blownUpOrImpossibleMotionsHold_data()
    {
        QTest::addColumn<MotionMethod>("method");
        QTest::newRow("classic") << MotionMethod::Classic;
        QTest::newRow("RK4") << MotionMethod::RungeKutta4;
        QTest::newRow("midpoint") << MotionMethod::Midpoint;
    }

    void blownUpOrImpossibleMotionsHold()
    {
        QFETCH(MotionMethod, method);
        Motion m;
        start(m, Vector3d(1, 2, 3), Vector3d(1e200, -1e200, 1e200), method, 10);
        QCOMPARE(m.advance(0.01), Motion::Result::Refused);
        for (double v : m.bodyMatrix) QVERIFY(std::isfinite(v));
        for (double v : m.omega) QVERIFY(std::isfinite(v));

        Motion still;
        start(still, Vector3d(0, 2, 3), Vector3d(1, 1, 1), MotionMethod::Exact, 10);
        QVERIFY(!still.exactMotion().valid());
        QCOMPARE(still.advance(0.01), Motion::Result::HeldStill);
        QCOMPARE(still.orientation(), startOrientation());
        QVERIFY(std::isnan(still.exactApart));
        // The same body moves under a stepping method.
        still.setMethod(method);
        QCOMPARE(still.advance(0.01), Motion::Result::Moved);
        QVERIFY((still.orientation() - startOrientation()).cwiseAbs().maxCoeff() > 1e-3);
    }

    void methodNames()
    {
        for (MotionMethod m :
             {MotionMethod::Classic, MotionMethod::RungeKutta4, MotionMethod::Midpoint, MotionMethod::Exact})
            QCOMPARE(motionMethodFromName(motionMethodName(m)), m);
        QCOMPARE(motionMethodFromName("exact"), MotionMethod::Exact);
        QCOMPARE(motionMethodFromName("rk4"), MotionMethod::RungeKutta4);
        QCOMPARE(motionMethodFromName(""), MotionMethod::Classic);
        QCOMPARE(motionMethodFromName("Verlet"), MotionMethod::Classic);
    }
};

QTEST_APPLESS_MAIN(TestMotion)
#include "tst_motion.moc"
