// SPDX-License-Identifier: GPL-3.0-or-later
// The closed-form motion against an independent reference: Euler's equations and the orientation,
// dR/dt = R·[ω]×, integrated here by Taylor series of order 16 in long double, with a step and
// half that step run side by side so that the reference proves its own accuracy at every
// comparison. Both right-hand sides are products of the unknowns, so the series' coefficients
// follow from Cauchy products of the lower ones, exactly as the equations are written here from
// the moments (the closed form's principal frame, its elliptic functions and its formulas are not
// used). The reference also places the sign changes of the middle axis' ω, against which the half
// period 2K/λ is checked.
#include <QtTest>

#include <Eigen/LU>

#include <cmath>
#include <functional>
#include <limits>

#include "exactmotion.h"
#include "rigidbody.h"
#include "rowmajor.h"

using kvelta::ExactMotion;

namespace {

using LD = long double;

using rowmajor::at;
using rowmajor::matrix;
using rowmajor::vec;

class Reference
{
public:
    static const int kOrder = 16;

    Reference(const double I[3], const double w0[3], const double R0[9], LD step) : h(step)
    {
        // I0·ω0' = (I1 − I2)·ω1·ω2 and its cyclic versions.
        for (int i = 0; i < 3; ++i) {
            const LD a = I[(i + 1) % 3], b = I[(i + 2) % 3];
            coef[i] = (a - b) / I[i];
            w[i] = w0[i];
        }
        for (int i = 0; i < 9; ++i) R[i] = R0[i];
    }

    // One step of h. flip, when set, gets the times within the step at which ω[axis] changes sign.
    void step(int axis = -1, const std::function<void(LD)> &flip = {})
    {
        // c[k][0..2]: ω's coefficients, c[k][3 + 3·row + col]: R's; every row x of R moves
        // as x' = x × ω.
        LD c[kOrder + 1][12];
        for (int i = 0; i < 3; ++i) c[0][i] = w[i];
        for (int i = 0; i < 9; ++i) c[0][3 + i] = R[i];
        for (int k = 0; k < kOrder; ++k) {
            LD sum[12] = {};
            for (int j = 0; j <= k; ++j) {
                const LD *p = c[j], *q = c[k - j];
                sum[0] += p[1] * q[2];
                sum[1] += p[2] * q[0];
                sum[2] += p[0] * q[1];
                for (int row = 0; row < 3; ++row) {
                    const LD *x = p + 3 + 3 * row;
                    sum[3 + 3 * row] += x[1] * q[2] - x[2] * q[1];
                    sum[4 + 3 * row] += x[2] * q[0] - x[0] * q[2];
                    sum[5 + 3 * row] += x[0] * q[1] - x[1] * q[0];
                }
            }
            for (int i = 0; i < 3; ++i) c[k + 1][i] = coef[i] * sum[i] / (k + 1);
            for (int i = 3; i < 12; ++i) c[k + 1][i] = sum[i] / (k + 1);
        }
        auto value = [&](int i, LD s) {
            LD v = 0;
            for (int k = kOrder; k >= 0; --k) v = v * s + c[k][i];
            return v;
        };
        if (axis >= 0 && flip) {
            const LD a = value(axis, 0), b = value(axis, h);
            if ((a < 0) != (b < 0) && a != 0) {
                LD lo = 0, hi = h; // bisection on the step's own series
                for (int i = 0; i < 80; ++i) {
                    const LD mid = (lo + hi) / 2;
                    if ((value(axis, mid) < 0) == (a < 0))
                        lo = mid;
                    else
                        hi = mid;
                }
                flip(time + (lo + hi) / 2);
            }
        }
        for (int i = 0; i < 3; ++i) w[i] = value(i, h);
        for (int i = 0; i < 9; ++i) R[i] = value(3 + i, h);
        time += h;
    }

    LD h;
    LD time = 0;
    LD coef[3];
    LD w[3], R[9];
};

// A fixed, unremarkable start orientation: a turn of 0.7 rad about (1, 2, 3)/√14.
void tiltedStart(double R[9])
{
    const double len = std::sqrt(14.0), x = 1 / len, y = 2 / len, z = 3 / len;
    const double c = std::cos(0.7), s = std::sin(0.7), v = 1 - c;
    const double m[9] = {c + x * x * v,     x * y * v - z * s, x * z * v + y * s, y * x * v + z * s, c + y * y * v,
                         y * z * v - x * s, z * x * v - y * s, z * y * v + x * s, c + z * z * v};
    for (int i = 0; i < 9; ++i) R[i] = m[i];
}

void identity(double R[9])
{
    for (int i = 0; i < 9; ++i) R[i] = (i % 4 == 0) ? 1 : 0;
}

double twiceEnergy(const double I[3], const double w[3])
{
    return I[0] * w[0] * w[0] + I[1] * w[1] * w[1] + I[2] * w[2] * w[2];
}

// L in the lab frame, R·(I·ω).
void labMomentum(const double I[3], const double w[3], const double R[9], double L[3])
{
    for (int r = 0; r < 3; ++r) L[r] = R[3 * r] * I[0] * w[0] + R[3 * r + 1] * I[1] * w[1] + R[3 * r + 2] * I[2] * w[2];
}

// The index of the middle moment (the first of an equal pair).
int middleAxis(const double I[3])
{
    for (int i = 0; i < 3; ++i) {
        const int a = (i + 1) % 3, b = (i + 2) % 3;
        if ((I[a] <= I[i] && I[i] <= I[b]) || (I[b] <= I[i] && I[i] <= I[a])) return i;
    }
    return 1;
}

} // namespace

Q_DECLARE_METATYPE(ExactMotion::Kind)
Q_DECLARE_METATYPE(ExactMotion::Problem)

class TestExactMotion : public QObject
{
    Q_OBJECT

private slots:
    void followsReference_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        QTest::addColumn<double>("wz");
        QTest::addColumn<bool>("tilted"); // start from tiltedStart() rather than the identity
        QTest::addColumn<double>("span"); // compared from 0 to span seconds, every quarter second
        QTest::addColumn<double>("step"); // of the reference (a power of two)
        QTest::addColumn<ExactMotion::Kind>("kind");

        const auto E = ExactMotion::Kind::Elliptic;
        const auto S = ExactMotion::Kind::Separatrix;
        const auto T = ExactMotion::Kind::Steady;
        const double h = 1.0 / 32;
        // Both regimes, each with its axes in an even and in an odd order of the body's (the
        // closed form turns a middle axis round for the odd ones).
        QTest::newRow("largest axis") << 1.0 << 2.0 << 3.0 << 0.4 << 0.3 << 2.5 << true << 30.0 << h << E;
        QTest::newRow("largest axis, odd order") << 2.0 << 1.0 << 3.0 << 0.3 << -0.4 << 2.5 << true << 30.0 << h << E;
        QTest::newRow("smallest axis") << 1.0 << 2.0 << 3.0 << 3.0 << 0.3 << -0.4 << true << 30.0 << h << E;
        QTest::newRow("smallest axis, even order")
            << 2.0 << 1.0 << 3.0 << 0.3 << -3.0 << 0.4 << false << 30.0 << h << E;
        QTest::newRow("intermediate axis preset") << 1.0 << 2.0 << 3.0 << 0.1 << 3.0 << 0.1 << true << 30.0 << h << E;
        // (2, 3, 6) with ω = (3a, b, a) has L² = 2E·3 exactly: on the separatrix. A relative change
        // of ε in ωz puts the body on either side, with k'² about 18ε. Close to it the motion
        // itself magnifies any rounding: every pass by the middle axis by about 1/k'², and on
        // the separatrix the departure from it grows as e^(λt), λ = 1.5 here. The long-double
        // reference keeps 1e-13 for 40 s at ε = 1e-5, and for 8 s on the separatrix or at
        // ε = 1e-12 (k'² ≈ 1.8e-11, where the period's log(1/k') needs k'² to every digit).
        QTest::newRow("near the separatrix, above")
            << 2.0 << 3.0 << 6.0 << 3.0 << 1.0 << 1.00001 << true << 40.0 << h << E;
        QTest::newRow("near the separatrix, below")
            << 2.0 << 3.0 << 6.0 << 3.0 << 1.0 << 0.99999 << true << 40.0 << h << E;
        QTest::newRow("very near the separatrix")
            << 2.0 << 3.0 << 6.0 << 3.0 << 1.0 << 1.000000000001 << true << 8.0 << h << E;
        QTest::newRow("on the separatrix") << 2.0 << 3.0 << 6.0 << 3.0 << 1.0 << 1.0 << true << 8.0 << h << S;
        QTest::newRow("on the separatrix, other branch")
            << 2.0 << 3.0 << 6.0 << -3.0 << 2.0 << 1.0 << false << 8.0 << h << S;
        QTest::newRow("on the separatrix, turned over")
            << 2.0 << 3.0 << 6.0 << 3.0 << 2.0 << -1.0 << true << 8.0 << h << S;
        QTest::newRow("on the separatrix, backwards")
            << 6.0 << 2.0 << 3.0 << 1.0 << -3.0 << -1.0 << true << -8.0 << h << S;
        // A flat top circles its largest moment, a long one its smallest; k = 0.
        QTest::newRow("symmetric top, flat") << 2.0 << 2.0 << 3.0 << 0.8 << 0.1 << 1.5 << true << 30.0 << h << E;
        QTest::newRow("symmetric top, long") << 1.0 << 2.0 << 2.0 << 2.0 << 0.1 << 0.8 << true << 30.0 << h << E;
        QTest::newRow("sphere") << 2.0 << 2.0 << 2.0 << 0.3 << -0.7 << 1.1 << true << 30.0 << h << T;
        QTest::newRow("about the middle axis") << 1.0 << 2.0 << 3.0 << 0.0 << 1.5 << 0.0 << true << 30.0 << h << T;
        QTest::newRow("symmetric top about an equatorial axis")
            << 2.0 << 2.0 << 3.0 << 0.6 << -0.8 << 0.0 << true << 30.0 << h << T;
        QTest::newRow("at rest") << 1.0 << 2.0 << 3.0 << 0.0 << 0.0 << 0.0 << true << 10.0 << h << T;
        QTest::newRow("negative time") << 1.0 << 2.0 << 3.0 << 0.4 << 0.3 << 2.5 << true << -30.0 << h << E;
        QTest::newRow("negative time, smallest axis")
            << 1.0 << 2.0 << 3.0 << 3.0 << 0.3 << -0.4 << true << -30.0 << h << E;
        // Ten thousand seconds, about 1400 turns of the polhode: the argument is reduced by whole
        // periods before the Jacobi functions see it. A coarser step keeps the reference quick;
        // its series still converges far inside its radius (|ω| < 1).
        QTest::newRow("t = 1e4 s") << 1.0 << 2.0 << 3.0 << 0.2 << 0.15 << 0.7 << true << 1e4 << 1.0 / 8 << E;
    }

    void followsReference()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, wz);
        QFETCH(bool, tilted);
        QFETCH(double, span);
        QFETCH(double, step);
        QFETCH(ExactMotion::Kind, kind);

        const double I[3] = {ix, iy, iz};
        const double w0[3] = {wx, wy, wz};
        double R0[9];
        if (tilted)
            tiltedStart(R0);
        else
            identity(R0);
        const ExactMotion motion(ix, iy, iz, vec(w0), matrix(R0));
        QVERIFY(motion.valid());
        QCOMPARE(motion.kind(), kind);

        const double direction = span < 0 ? -1 : 1;
        Reference fine(I, w0, R0, direction * step), finer(I, w0, R0, direction * step / 2);
        const int stepsPerCompare = int(std::lround(0.25 / step));
        const int compares = int(std::lround(std::fabs(span) / 0.25));

        // Tolerances. ω: 1e-10 of |ω₀|. The closed form's error is the rounding of its phase
        // u = u₀ + λt, a few ulp of λt (about 1e-12 at t = 1e4 s with λ ≈ 0.4), times
        // |dω/du| ≤ |ω₀|, plus a few ulp of the amplitudes; the reference's is shown below 1e-13
        // by the halved step. R: 1e-9; the turn ψ about L grows like |L|·t/J, so its rounding
        // is a few ulp of that (1e-12 rad at 1e4 s), and B(t) follows ω. The invariants and L in
        // the lab frame: each is a sum of a few products of quantities rounded a few times,
        // some 1e-15 relative; 1e-12 leaves a wide margin yet catches any drift with t.
        const double scale = std::fmax(std::sqrt(wx * wx + wy * wy + wz * wz), 1e-300);
        const double e0 = twiceEnergy(I, w0);
        double lab0[3];
        labMomentum(I, w0, R0, lab0);
        const double l0 = std::sqrt(lab0[0] * lab0[0] + lab0[1] * lab0[1] + lab0[2] * lab0[2]);

        const int flipAxis = middleAxis(I);
        QVector<double> flips;
        double worstW = 0, worstR = 0, worstSelf = 0, worstE = 0, worstL = 0, worstLab = 0;
        double worstAt = 0;
        for (int n = 1; n <= compares; ++n) {
            for (int s = 0; s < stepsPerCompare; ++s) {
                fine.step(flipAxis, [&](LD at) { flips.append(double(at)); });
                finer.step();
                finer.step();
            }
            const double t = n * 0.25 * direction;
            QCOMPARE(double(fine.time), t);

            double w[3], R[9];
            at(motion, t, w, R);
            for (int i = 0; i < 3; ++i) {
                worstSelf = std::fmax(worstSelf, double(std::fabs(fine.w[i] - finer.w[i])) / scale);
                const double err = std::fabs(w[i] - double(fine.w[i])) / scale;
                if (err > worstW) worstW = err, worstAt = t;
            }
            for (int i = 0; i < 9; ++i) {
                worstSelf = std::fmax(worstSelf, double(std::fabs(fine.R[i] - finer.R[i])));
                worstR = std::fmax(worstR, std::fabs(R[i] - double(fine.R[i])));
            }
            if (e0 > 0) {
                worstE = std::fmax(worstE, std::fabs(twiceEnergy(I, w) / e0 - 1));
                double lab[3];
                labMomentum(I, w, R, lab);
                const double l2 = lab[0] * lab[0] + lab[1] * lab[1] + lab[2] * lab[2];
                worstL = std::fmax(worstL, std::fabs(l2 / (l0 * l0) - 1));
                for (int i = 0; i < 3; ++i) worstLab = std::fmax(worstLab, std::fabs(lab[i] - lab0[i]) / l0);
            }
        }
        QVERIFY2(worstSelf <= 1e-13,
                 qPrintable(QString("the reference moved by %1 when its step was halved").arg(worstSelf)));
        QVERIFY2(worstW <= 1e-10,
                 qPrintable(QString("ω off the reference by %1 of |ω₀| (at t = %2 s)").arg(worstW).arg(worstAt)));
        QVERIFY2(worstR <= 1e-9, qPrintable(QString("R off the reference by %1").arg(worstR)));
        QVERIFY2(worstE <= 1e-12, qPrintable(QString("2E drifted by %1").arg(worstE)));
        QVERIFY2(worstL <= 1e-12, qPrintable(QString("|L|² drifted by %1").arg(worstL)));
        QVERIFY2(worstLab <= 1e-12, qPrintable(QString("L in the lab frame moved by %1 of |L|").arg(worstLab)));

        // The half period against the reference's sign changes of the middle axis' ω. Each is
        // placed to the reference's accuracy (1e-13 of |ω₀| over a slope of order |ω₀|·λ);
        // 1e-11 of the half period is ample and far below any error of K or λ that matters.
        if (kind == ExactMotion::Kind::Elliptic) {
            const double half = motion.halfPeriod();
            if (std::fabs(span) > 3 * half)
                QVERIFY2(flips.size() >= 3, qPrintable(QString("%1 sign changes").arg(flips.size())));
            for (int i = 1; i < flips.size(); ++i) {
                const double interval = std::fabs(flips[i] - flips[i - 1]);
                QVERIFY2(std::fabs(interval / half - 1) <= 1e-11,
                         qPrintable(QString("sign changes %1 s apart, half period %2 s")
                                        .arg(interval, 0, 'g', 15)
                                        .arg(half, 0, 'g', 15)));
            }
        } else {
            QVERIFY(std::isinf(motion.halfPeriod()));
        }
    }

    // The half period near the separatrix, where it grows as log(1/k'), against the closed form
    // that tests/tst_exactsolution.cpp uses (K by the arithmetic–geometric mean), written for the
    // family I = (2, 3, 6), ω = (3, 1, 1 + δ) in long double: there L² − 2E·I2 = 18·(ωz − 1)·(ωz + 1),
    // a product with no cancellation, so k'² is known to long double precision however small.
    void halfPeriodNearTheSeparatrix_data()
    {
        QTest::addColumn<double>("delta");
        for (double delta : {1e-4, -1e-4, 1e-8, -1e-8, 1e-12, -1e-12})
            QTest::newRow(qPrintable(QString("δ = %1").arg(delta))) << delta;
    }

    void halfPeriodNearTheSeparatrix()
    {
        QFETCH(double, delta);
        const double w0[3] = {3, 1, 1 + delta};
        double R0[9];
        identity(R0);
        const ExactMotion motion(2, 3, 6, vec(w0), matrix(R0));
        QCOMPARE(motion.kind(), ExactMotion::Kind::Elliptic);

        const LD wz = w0[2];
        const LD d2 = 18 * (wz - 1) * (wz + 1); // L² − 2E·I2
        LD rate, kp2;
        if (d2 > 0) { // about the largest axis: L² − 2E·I1 = 3 + 24·ωz²
            rate = std::sqrt(3 * (3 + 24 * wz * wz) / 36);
            kp2 = 4 * d2 / (3 * (3 + 24 * wz * wz));
        } else { // about the smallest: 2E·I3 − L² = 81
            rate = std::sqrt(LD(81) / 36);
            kp2 = -4 * d2 / 81;
        }
        LD a = 1, b = std::sqrt(kp2);
        for (int i = 0; i < 60 && std::fabs(a - b) > 1e-19L * a; ++i) {
            const LD mean = (a + b) / 2;
            b = std::sqrt(a * b);
            a = mean;
        }
        const LD K = 3.14159265358979323846264338327950288L / (2 * a);
        const double expected = double(2 * K / rate);
        // The closed form forms L² − 2E·I2 from its two terms, each about 18, in long double:
        // k'² carries up to a few ulp of 36 over |d2|, and K about half that relative error
        // divided by K itself (K ≈ log(4/k')). Formed in double it is off by 3e-6 at δ = −1e-12,
        // two hundred times this bound.
        const double bound =
            1e-14 + 4 * std::numeric_limits<LD>::epsilon() * 36 / double(std::fabs(d2)) / (2 * double(K));
        const double error = std::fabs(motion.halfPeriod() / expected - 1);
        QVERIFY2(error <= bound, qPrintable(QString("half period %1 s, closed form %2 s: relative error %3, bound %4")
                                                .arg(motion.halfPeriod(), 0, 'g', 17)
                                                .arg(expected, 0, 'g', 17)
                                                .arg(error)
                                                .arg(bound)));
    }

    // What the panel can set but the closed form cannot take: refused with a reason, and the
    // body held still where it is, never NaN.
    void refusesDegenerateInput_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("wx");
        QTest::addColumn<ExactMotion::Problem>("problem");
        const auto M = ExactMotion::Problem::MomentNotPositive;
        const auto F = ExactMotion::Problem::NotFinite;
        QTest::newRow("a zero moment") << 0.0 << 2.0 << 3.0 << 1.0 << M;
        QTest::newRow("a zero moment, at rest") << 1.0 << 0.0 << 3.0 << 0.0 << M;
        QTest::newRow("a negative moment") << 1.0 << 2.0 << -3.0 << 1.0 << M;
        QTest::newRow("a moment not a number") << 1.0 << qQNaN() << 3.0 << 1.0 << M;
        QTest::newRow("an infinite moment") << 1.0 << qInf() << 3.0 << 1.0 << M;
        QTest::newRow("ω not a number") << 1.0 << 2.0 << 3.0 << qQNaN() << F;
        QTest::newRow("an energy beyond double") << 1.0 << 2.0 << 3.0 << 1e200 << F;
    }

    void refusesDegenerateInput()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, wx);
        QFETCH(ExactMotion::Problem, problem);
        double R0[9];
        tiltedStart(R0);
        const double w0[3] = {wx, 0.5, 0.25};
        const ExactMotion motion(ix, iy, iz, vec(w0), matrix(R0));
        QVERIFY(!motion.valid());
        QCOMPARE(motion.problem(), problem);
        QVERIFY(QByteArray(ExactMotion::describe(problem)).size() > 10);
        for (double t : {0.0, 1.0, -5.0, 1e4}) {
            double w[3], R[9];
            at(motion, t, w, R);
            for (double v : w) QCOMPARE(v, 0.0);
            for (int i = 0; i < 9; ++i) QVERIFY(std::fabs(R[i] - R0[i]) <= 1e-15);
        }
    }

    // The view's body matrix is kept in single precision by the GL: the motion starts from the
    // nearest rotation to it and gives back a proper, orthonormal one in the view's layout.
    void startsFromTheViewsBodyMatrix()
    {
        double R[9];
        tiltedStart(R);
        double m[16];
        kvelta::bodyMatrixFromRotation(matrix(R), m);
        QCOMPARE(m[15], 1.0);
        QCOMPARE(m[12] + m[13] + m[14] + m[3] + m[7] + m[11], 0.0);
        QCOMPARE(m[4 * 2 + 0], R[0 * 3 + 2]); // column 2 holds the body Z axis
        for (double &v : m) v = double(float(v));
        const Eigen::Matrix3d bent = kvelta::rotationFromBodyMatrix(m);
        const double w0[3] = {0.4, 0.3, 2.5};
        const ExactMotion motion(1, 2, 3, vec(w0), bent);
        double w[3], start[9];
        at(motion, 0, w, start);
        for (int i = 0; i < 3; ++i) QVERIFY(std::fabs(w[i] - w0[i]) <= 1e-15 * 4);
        double worstOrtho = 0, worstMove = 0;
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                double d = 0;
                for (int r = 0; r < 3; ++r) d += start[3 * r + a] * start[3 * r + b];
                worstOrtho = std::fmax(worstOrtho, std::fabs(d - (a == b ? 1 : 0)));
            }
        }
        for (int i = 0; i < 9; ++i) worstMove = std::fmax(worstMove, std::fabs(start[i] - R[i]));
        QVERIFY2(worstOrtho <= 1e-15, qPrintable(QString("not orthonormal by %1").arg(worstOrtho)));
        QVERIFY2(worstMove <= 2e-7, qPrintable(QString("moved by %1 from the start").arg(worstMove)));

        // A matrix far from any rotation, and a mirror image, still give proper rotations.
        Eigen::Matrix3d skew;
        skew << 1, 0.9, 0, 0, 1, 0, 0, 0, 0.2;
        QVERIFY(kvelta::orthonormalise(skew));
        QVERIFY(std::fabs(skew.determinant() - 1) <= 1e-15);
        Eigen::Matrix3d mirror = Eigen::Vector3d(1, 1, -1).asDiagonal();
        QVERIFY(kvelta::orthonormalise(mirror));
        QCOMPARE(mirror(2, 2), 1.0);
        Eigen::Matrix3d none = Eigen::Matrix3d::Zero();
        QVERIFY(!kvelta::orthonormalise(none));
        QCOMPARE(none(0, 0), 1.0);
    }

    void angleBetweenOrientations()
    {
        // A turn by a known angle about an oblique body axis, from the same start.
        double R0[9];
        tiltedStart(R0);
        for (double angle : {0.0, 1e-9, 0.5, 2.0, 3.14159}) {
            const double w[3] = {angle / 3, 2 * angle / 3, -2 * angle / 3}; // |w| = angle
            const ExactMotion turn(1, 1, 1, vec(w), matrix(R0));
            double v[3], R[9];
            at(turn, 1, v, R);
            const double got = kvelta::rotationAngleBetween(matrix(R0), matrix(R));
            QVERIFY2(std::fabs(got - angle) <= 1e-15 * 8 + 1e-15 * angle,
                     qPrintable(QString("%1 for %2").arg(got, 0, 'g', 17).arg(angle)));
            QCOMPARE(kvelta::rotationAngleBetween(matrix(R), matrix(R0)), got);
        }
    }
};

QTEST_APPLESS_MAIN(TestExactMotion)
#include "tst_exactmotion.moc"
