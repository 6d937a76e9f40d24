// SPDX-License-Identifier: GPL-3.0-or-later
// The view's motion against the exact solution of Euler's equations. The program's own tick,
// rotate(), runs tens of simulated seconds on a real view; the reference is the closed form,
// computed here: for moments I1 ≤ I2 ≤ I3 the body-frame ω moves along a polhode with period
// 4K(k)/λ, its components following the Jacobi functions sn and cn, so that the component along
// the middle axis changes sign every half period, 2K(k)/λ.
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "glframe.h"
#include "glwidget.h"
#include "rigidbody.h"

namespace {

// K(m), m = k²: the complete elliptic integral of the first kind, K = π / (2·AGM(1, √(1 − m))).
// The arithmetic–geometric mean converges quadratically: full double precision in a few rounds.
double ellipticK(double m)
{
    double a = 1, b = std::sqrt(1 - m);
    for (int i = 0; i < 40 && std::fabs(a - b) > 1e-15 * a; ++i) {
        const double mean = (a + b) / 2;
        b = std::sqrt(a * b);
        a = mean;
    }
    return M_PI / (2 * a);
}

struct Body {
    double I[3];
};

double twiceEnergy(const Body &b, const double w[3])
{
    return b.I[0] * w[0] * w[0] + b.I[1] * w[1] * w[1] + b.I[2] * w[2] * w[2];
}

double momentumSquared(const Body &b, const double w[3])
{
    double s = 0;
    for (int i = 0; i < 3; ++i) s += b.I[i] * w[i] * b.I[i] * w[i];
    return s;
}

// The index of the middle moment: its component of ω changes sign every half period, whichever
// axis the polhode circles (for a symmetric body either of the equal pair does).
int middleAxis(const Body &b)
{
    int idx[3] = {0, 1, 2};
    std::sort(idx, idx + 3, [&](int p, int q) { return b.I[p] < b.I[q]; });
    return idx[1];
}

// The closed form: the half period 2K(k)/λ and the rate λ of the polhode through the invariants
// 2E and L². With D = L²/2E above the middle moment the polhode circles the largest axis,
// below it the smallest; the formulas are the same with the roles of I1 and I3 exchanged.
struct Polhode {
    double halfPeriod;
    double rate;
};

Polhode polhode(const Body &b, double twoE, double L2)
{
    double s[3] = {b.I[0], b.I[1], b.I[2]};
    std::sort(s, s + 3);
    const double I1 = s[0], I2 = s[1], I3 = s[2];
    double rate, m;
    if (L2 > twoE * I2) {
        rate = std::sqrt((I3 - I2) * (L2 - twoE * I1) / (I1 * I2 * I3));
        m = (I2 - I1) * (twoE * I3 - L2) / ((I3 - I2) * (L2 - twoE * I1));
    } else {
        rate = std::sqrt((I2 - I1) * (twoE * I3 - L2) / (I1 * I2 * I3));
        m = (I3 - I2) * (L2 - twoE * I1) / ((I2 - I1) * (twoE * I3 - L2));
    }
    return {2 * ellipticK(m) / rate, rate};
}

// dω/dt of Euler's equations, written from the moments here rather than taken from the view.
void derivative(const Body &b, const double w[3], double f[3])
{
    f[0] = (b.I[1] - b.I[2]) / b.I[0] * w[1] * w[2];
    f[1] = (b.I[2] - b.I[0]) / b.I[1] * w[2] * w[0];
    f[2] = (b.I[0] - b.I[1]) / b.I[2] * w[0] * w[1];
}

// What explicit Euler adds per unit time, divided by dt: each sub-step raises 2E by exactly
// dt²·Σ I·f² and L² by dt²·Σ (I·f)², since the first-order terms Σ I·ω·f and Σ I²·ω·f vanish.
void gainRates(const Body &b, const double w[3], double &e, double &l)
{
    double f[3];
    derivative(b, w, f);
    e = l = 0;
    for (int i = 0; i < 3; ++i) {
        e += b.I[i] * f[i] * f[i];
        l += b.I[i] * f[i] * b.I[i] * f[i];
    }
}

// The lab-frame angular momentum R·(I·ω): R is the upper 3×3 of bodyMatrix, whose columns are
// the body axes in world coordinates.
void labMomentum(const Body &b, const double *m, const double w[3], double L[3])
{
    for (int r = 0; r < 3; ++r) {
        L[r] = 0;
        for (int c = 0; c < 3; ++c) L[r] += m[4 * c + r] * b.I[c] * w[c];
    }
}

} // namespace

class TestExactSolution : public QObject
{
    Q_OBJECT

private:
    GLWidget *view = nullptr;

private slots:
    void initTestCase()
    {
        // A small view: each tick repaints, and here only the integration matters.
        view = glframe::showDataView(24, 24);
        QVERIFY(view);
    }
    void cleanupTestCase() { delete view; }

    void motionFollowsClosedForm_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("wx");
        QTest::addColumn<double>("wy");
        QTest::addColumn<double>("wz");
        QTest::addColumn<int>("iterPerFrame"); // sub-steps of a 10 ms tick
        QTest::addColumn<double>("seconds");

        QTest::newRow("near the intermediate axis") << 1.0 << 2.0 << 3.0 << 0.1 << 3.0 << 0.1 << 200 << 24.0;
        QTest::newRow("near the intermediate axis, body X the middle one")
            << 2.0 << 3.0 << 1.0 << 3.0 << 0.1 << 0.1 << 200 << 24.0;
        QTest::newRow("near the largest axis") << 1.0 << 2.0 << 3.0 << 0.4 << 0.3 << 2.5 << 200 << 15.0;
        QTest::newRow("near the largest axis, a quarter of the sub-step")
            << 1.0 << 2.0 << 3.0 << 0.4 << 0.3 << 2.5 << 800 << 15.0;
        QTest::newRow("near the smallest axis") << 1.0 << 2.0 << 3.0 << 3.0 << 0.3 << 0.4 << 200 << 15.0;
        // A flat top spins about its largest moment, a long one about its smallest.
        QTest::newRow("symmetric top, flat") << 1.0 << 1.0 << 3.0 << 0.8 << 0.1 << 1.5 << 200 << 12.0;
        QTest::newRow("symmetric top, long") << 2.0 << 2.0 << 1.0 << 0.1 << 0.8 << 2.0 << 200 << 20.0;
    }

    void motionFollowsClosedForm()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, wx);
        QFETCH(double, wy);
        QFETCH(double, wz);
        QFETCH(int, iterPerFrame);
        QFETCH(double, seconds);

        const Body body{{ix, iy, iz}};
        const double tick = 0.01;
        const double dt = tick / iterPerFrame;
        const int ticks = int(std::lround(seconds / tick));

        view->pause();
        glframe::loadMoments(view, ix, iy, iz);
        view->omegaX = wx;
        view->omegaY = wy;
        view->omegaZ = wz;
        view->timeStep = tick;
        view->iterPerFrame = iterPerFrame;
        view->drawLines = false;
        view->frameCount = 0;
        for (int i = 0; i < 16; ++i) view->bodyMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;

        const double w0[3] = {wx, wy, wz};
        const double e0 = twiceEnergy(body, w0), l0 = momentumSquared(body, w0);
        const Polhode start = polhode(body, e0, l0);
        double lab0[3];
        labMomentum(body, view->bodyMatrix, w0, lab0);
        const double labLength = std::sqrt(l0);

        const int flip = middleAxis(body);
        double prev[3] = {wx, wy, wz};
        double gainE = 0, gainL = 0, prevRateE, prevRateL;
        gainRates(body, prev, prevRateE, prevRateL);
        double worstLab = 0;
        QVector<double> crossings;
        for (int t = 1; t <= ticks; ++t) {
            QVERIFY(QMetaObject::invokeMethod(view, "rotate"));
            const double w[3] = {view->omegaX, view->omegaY, view->omegaZ};
            // The sign change, placed by a straight line between the two ticks around it.
            if ((prev[flip] < 0) != (w[flip] < 0)) {
                const double at = (t - 1 + prev[flip] / (prev[flip] - w[flip])) * tick;
                crossings.append(at);
            }
            double rateE, rateL;
            gainRates(body, w, rateE, rateL);
            gainE += (prevRateE + rateE) / 2 * tick; // trapezoid over the tick
            gainL += (prevRateL + rateL) / 2 * tick;
            prevRateE = rateE;
            prevRateL = rateL;
            double lab[3];
            labMomentum(body, view->bodyMatrix, w, lab);
            worstLab = std::fmax(worstLab, std::sqrt((lab[0] - lab0[0]) * (lab[0] - lab0[0])
                                                     + (lab[1] - lab0[1]) * (lab[1] - lab0[1])
                                                     + (lab[2] - lab0[2]) * (lab[2] - lab0[2]))
                                               / labLength);
            std::copy(w, w + 3, prev);
        }
        QCOMPARE(view->frameCount, ticks);

        const double w1[3] = {view->omegaX, view->omegaY, view->omegaZ};

        // The invariants. Each sub-step adds exactly dt²·Σ I·f² to 2E (and dt²·Σ (I·f)² to L²),
        // so over the run explicit Euler gains dt·∫ Σ I·f² dt: a bound proportional to the
        // sub-step, here summed over the ticks by the trapezoid rule from the ω the view holds.
        // That sum is off by about (rate·tick)²/12 < 1e-3 of itself; allow 1 %.
        const double driftE = twiceEnergy(body, w1) / e0 - 1;
        const double driftL = momentumSquared(body, w1) / l0 - 1;
        const double expectE = dt * gainE / e0, expectL = dt * gainL / l0;
        QVERIFY2(expectE > 0 && std::fabs(driftE - expectE) <= 0.01 * expectE,
                 qPrintable(QString("2E drifted by %1, explicit Euler gains %2").arg(driftE).arg(expectE)));
        QVERIFY2(expectL > 0 && std::fabs(driftL - expectL) <= 0.01 * expectL,
                 qPrintable(QString("L² drifted by %1, explicit Euler gains %2").arg(driftL).arg(expectL)));

        // The half periods against the closed form of the start values. Explicit Euler follows,
        // to first order in dt, the exact flow of the field f − (dt/2)·(∂f/∂ω)·f, whose relative
        // change of the field, and so of the time taken around the polhode, is at most
        // (dt/2)·|∂f/∂ω| ≤ kmax·|ω|·dt (each entry of ∂f/∂ω is some k times a component of ω).
        // The crossing is placed by a straight line between two ticks h apart; the flipping
        // component's second derivative is 0 where it changes sign and its third is at most
        // 2λ² times its first (sn and cn), which puts each end of an interval off by at most
        // λ²h³/30.
        double kmax = 0;
        for (double c : {view->kx, view->ky, view->kz}) kmax = std::fmax(kmax, std::fabs(c));
        const double omega = std::sqrt(wx * wx + wy * wy + wz * wz);
        const double bound = kmax * omega * dt + start.rate * start.rate * tick * tick * tick / 15 / start.halfPeriod;
        QVERIFY2(crossings.size() >= 3, qPrintable(QString("%1 sign changes").arg(crossings.size())));
        for (int i = 1; i < crossings.size(); ++i) {
            const double interval = crossings[i] - crossings[i - 1];
            const double error = std::fabs(interval / start.halfPeriod - 1);
            QVERIFY2(error <= bound, qPrintable(QString("half period %1 s from %2 s to %3 s, closed form %4 s: "
                                                        "relative error %5, bound %6")
                                                    .arg(interval, 0, 'g', 10)
                                                    .arg(crossings[i - 1])
                                                    .arg(crossings[i])
                                                    .arg(start.halfPeriod, 0, 'g', 10)
                                                    .arg(error)
                                                    .arg(bound)));
        }

        // L in the lab frame stays where it started. The GL keeps bodyMatrix in float, so every
        // sub-step rounds it once more, by at most about 2^-24 relative, and those roundings add
        // up at worst linearly; explicit Euler's own error in ω and in the turn it makes is first
        // order, at most about |ω|²·dt per simulated second. A body turned about the world's axes
        // instead of its own carries L along with it: an error of order 1.
        const double labBound = double(ticks) * iterPerFrame * std::ldexp(1.0, -24) + omega * omega * dt * seconds;
        QVERIFY2(worstLab <= labBound,
                 qPrintable(QString("lab-frame L moved by %1 of its length, bound %2").arg(worstLab).arg(labBound)));
    }
};

QTEST_MAIN(TestExactSolution)
#include "tst_exactsolution.moc"
