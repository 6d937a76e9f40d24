// SPDX-License-Identifier: GPL-3.0-or-later
// Poinsot's construction and the phase portrait's curves as geometry, against the motion itself:
// a separate RK4 integration of Euler's equations and of the orientation stands for the body.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "exactmotion.h"
#include "poinsot.h"

using namespace kvelta;

namespace {

struct Mat3 {
    double m[3][3];
};

double dot3(const Vector3 &a, const Vector3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double len3(const Vector3 &a)
{
    return std::sqrt(dot3(a, a));
}

double dist3(const Vector3 &a, const Vector3 &b)
{
    return len3({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
}

Vector3 mul(const Mat3 &r, const Vector3 &v)
{
    Vector3 o;
    for (int i = 0; i < 3; ++i) o[i] = r.m[i][0] * v[0] + r.m[i][1] * v[1] + r.m[i][2] * v[2];
    return o;
}

// Rodrigues: the rotation by angle about a (non-zero) axis.
Mat3 rotation(Vector3 axis, double angle)
{
    const double n = len3(axis);
    for (double &c : axis) c /= n;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
             {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
             {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

void toColumnMajor(const Mat3 &r, double out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) out[4 * c + row] = (c < 3 && row < 3) ? r.m[row][c] : (c == row ? 1 : 0);
}

// The body's state for the reference integration: body-frame ω and R (body → lab).
struct State {
    Vector3 w;
    Mat3 r;
};

// dω/dt from Euler's equations; dR/dt = R·[ω]×.
State derivative(const Vector3 &I, const State &s)
{
    State d;
    d.w = {(I[1] - I[2]) * s.w[1] * s.w[2] / I[0], (I[2] - I[0]) * s.w[2] * s.w[0] / I[1],
           (I[0] - I[1]) * s.w[0] * s.w[1] / I[2]};
    const double W[3][3] = {{0, -s.w[2], s.w[1]}, {s.w[2], 0, -s.w[0]}, {-s.w[1], s.w[0], 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += s.r.m[i][k] * W[k][j];
            d.r.m[i][j] = v;
        }
    return d;
}

State axpy(const State &s, double h, const State &d)
{
    State o;
    for (int i = 0; i < 3; ++i) {
        o.w[i] = s.w[i] + h * d.w[i];
        for (int j = 0; j < 3; ++j) o.r.m[i][j] = s.r.m[i][j] + h * d.r.m[i][j];
    }
    return o;
}

State rk4(const Vector3 &I, const State &s, double h)
{
    const State k1 = derivative(I, s);
    const State k2 = derivative(I, axpy(s, h / 2, k1));
    const State k3 = derivative(I, axpy(s, h / 2, k2));
    const State k4 = derivative(I, axpy(s, h, k3));
    State o;
    for (int i = 0; i < 3; ++i) {
        o.w[i] = s.w[i] + h / 6 * (k1.w[i] + 2 * k2.w[i] + 2 * k3.w[i] + k4.w[i]);
        for (int j = 0; j < 3; ++j)
            o.r.m[i][j] = s.r.m[i][j] + h / 6 * (k1.r.m[i][j] + 2 * k2.r.m[i][j] + 2 * k3.r.m[i][j] + k4.r.m[i][j]);
    }
    return o;
}

// The ellipsoid the view draws, written out here on its own: semi-axes 0.65·sqrt(Imin / I).
Vector3 semiAxesOf(const Vector3 &I)
{
    const double imin = std::min({I[0], I[1], I[2]});
    return {0.65 * std::sqrt(imin / I[0]), 0.65 * std::sqrt(imin / I[1]), 0.65 * std::sqrt(imin / I[2])};
}

double ellipsoidResidual(const Vector3 &a, const Vector3 &x)
{
    double q = 0;
    for (int i = 0; i < 3; ++i) q += (x[i] / a[i]) * (x[i] / a[i]);
    return q - 1;
}

bool allFinite(const Vector3 &v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The momentum of ω for the separatrix level, tilted off it by the relative amount eps: the
// separatrix of moments 1, 2, 3 is L₁·√(1/2) = ±L₃·√(1/6), i.e. L₁ = L₃/√3.
Vector3 nearSeparatrix(double eps)
{
    const Vector3 L{(1 + eps) / std::sqrt(3.0), 1.0, 1.0};
    return {L[0] / 1, L[1] / 2, L[2] / 3};
}

} // namespace

Q_DECLARE_METATYPE(Vector3)

class TestPoinsot : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void degenerate_data();
    void degenerate();
    void contours_data();
    void contours();
    void separatrices_data();
    void separatrices();
    void clickInverse();
    void herpolhodeTrail();
};

void TestPoinsot::construction_data()
{
    QTest::addColumn<Vector3>("moments");
    QTest::addColumn<Vector3>("omega");
    QTest::addColumn<int>("axis"); // the axis the polhode circles
    QTest::newRow("around the smallest") << Vector3{1, 2, 3} << Vector3{1, 0.3, 0.2} << 0;
    QTest::newRow("around the largest") << Vector3{1, 2, 3} << Vector3{0.2, 0.3, 1} << 2;
    QTest::newRow("largest, negative end") << Vector3{1, 2, 3} << Vector3{0.2, -0.3, -1} << 2;
    QTest::newRow("separatrix, inside") << Vector3{1, 2, 3} << nearSeparatrix(1e-6) << 0;
    QTest::newRow("separatrix, outside") << Vector3{1, 2, 3} << nearSeparatrix(-1e-6) << 2;
    QTest::newRow("near the intermediate pole") << Vector3{1, 2, 3} << Vector3{1e-3, 1, 2e-3} << 2;
    QTest::newRow("axes in another order") << Vector3{3, 1, 2} << Vector3{0.3, 1, 0.2} << 1;
    QTest::newRow("oblate symmetric") << Vector3{2, 2, 3} << Vector3{0.6, 0.5, 1} << 2;
    QTest::newRow("prolate symmetric") << Vector3{1, 3, 3} << Vector3{1, 0.4, -0.3} << 0;
    QTest::newRow("nearly symmetric") << Vector3{2, 2 * (1 + 1e-9), 3} << Vector3{0.6, 0.5, 1} << 2;
    QTest::newRow("wide moments") << Vector3{1e-3, 1, 1e3} << Vector3{2, 1e-4, 1e-8} << 0;
    QTest::newRow("nearly steady") << Vector3{1, 2, 3} << Vector3{1e-6, 0, 1} << 2;
}

void TestPoinsot::construction()
{
    QFETCH(Vector3, moments);
    QFETCH(Vector3, omega);
    QFETCH(int, axis);
    const Vector3 &I = moments;
    const Vector3 a = semiAxesOf(I);
    const double imin = std::min({I[0], I[1], I[2]});

    State s{omega, rotation({0.3, -1, 0.5}, 2.1)};
    double m[16];
    toColumnMajor(s.r, m);
    const PoinsotFrame f = poinsotFrame(I, imin, omega, rotationFromBodyMatrix(m));
    QVERIFY(f.valid);
    for (int i = 0; i < 3; ++i) QVERIFY(std::fabs(f.semiAxes[i] - a[i]) <= 1e-15 * a[i] + 1e-300);

    // The tip: along ω, on the drawn ellipsoid, and in the lab where the orientation puts it.
    const double wLen = len3(omega);
    QVERIFY(f.scale > 0);
    QVERIFY(std::fabs(ellipsoidResidual(a, f.contactBody)) < 1e-13);
    QVERIFY(dist3(f.contactBody, {f.scale * omega[0], f.scale * omega[1], f.scale * omega[2]})
            < 1e-15 * f.scale * wLen);
    QVERIFY(dist3(f.contactLab, mul(s.r, f.contactBody)) < 1e-14);

    // The plane: normal along the lab-frame L, through the tip.
    const Vector3 L{I[0] * omega[0], I[1] * omega[1], I[2] * omega[2]};
    Vector3 nLab = mul(s.r, L);
    const double lLen = len3(nLab);
    for (double &c : nLab) c /= lLen;
    QVERIFY(dist3(f.planeNormal, nLab) < 1e-14);
    QVERIFY(std::fabs(dot3(f.planeNormal, f.contactLab) - f.planeOffset) < 1e-14);
    QVERIFY(f.planeOffset > 0);
    QVERIFY(std::fabs(len3(f.planeU) - 1) < 1e-14 && std::fabs(len3(f.planeV) - 1) < 1e-14);
    QVERIFY(std::fabs(dot3(f.planeU, f.planeNormal)) < 1e-14 && std::fabs(dot3(f.planeV, f.planeNormal)) < 1e-14);

    // Rolling, not cutting: the ellipsoid's own normal at the tip, the gradient (xᵢ/aᵢ²) of its
    // equation turned into the lab, is the plane's normal.
    Vector3 grad;
    for (int i = 0; i < 3; ++i) grad[i] = f.contactBody[i] / (a[i] * a[i]);
    Vector3 gLab = mul(s.r, grad);
    const double gLen = len3(gLab);
    for (double &c : gLab) c /= gLen;
    QVERIFY2(dist3(gLab, f.planeNormal) < 1e-12, qPrintable(QString::number(dist3(gLab, f.planeNormal))));

    // The polhode: on both quadrics to 1e-9, starting at the tip, circling the expected axis.
    // The second quadric, the momentum ellipsoid, is |I·x|² = (s·|L|)².
    const int N = 720;
    const std::vector<Vector3> poly = polhode(I, f, N);
    QCOMPARE(int(poly.size()), N);
    QCOMPARE(poly.front(), f.contactBody);
    QCOMPARE(circledAxis(I, L), axis);
    const double sl2 = f.scale * f.scale * dot3(L, L);
    double maxGap = 0;
    for (int k = 0; k < N; ++k) {
        const Vector3 &x = poly[std::size_t(k)];
        QVERIFY2(std::fabs(ellipsoidResidual(a, x)) < 1e-9, qPrintable(QString("point %1").arg(k)));
        const Vector3 ix{I[0] * x[0], I[1] * x[1], I[2] * x[2]};
        QVERIFY2(std::fabs(dot3(ix, ix) / sl2 - 1) < 1e-9, qPrintable(QString("point %1").arg(k)));
        QVERIFY(x[axis] * omega[axis] > 0); // never crosses to the other end of its axis
        maxGap = std::max(maxGap, dist3(x, poly[std::size_t((k + 1) % N)]));
    }
    // Closed: the step from the last point back to the first is like its neighbours (equal steps
    // of the curve's parameter), not a jump across an open end.
    const double closing = dist3(poly.back(), poly.front());
    const double beside = std::max(dist3(poly[N - 2], poly[N - 1]), dist3(poly[0], poly[1]));
    QVERIFY2(closing <= 1.5 * beside + 1e-15, qPrintable(QString("%1 against %2").arg(closing).arg(beside)));

    // The motion itself, by RK4 with a step of 2e-3 over the fastest rate in it: the turning,
    // |ω|, and the precession of each ωₖ's neighbours, |ωₖ|·sqrt|kᵢ·kⱼ|. The local error is then
    // ~ (2e-3)⁵ ≈ 3e-14, so over 10⁵ steps the invariants drift by ~ 1e-9 and the orientation
    // by less than 1e-8, far under what is checked.
    // Every point of the tip's path in the body lies within one polhode step (maxGap, the
    // longest arc between neighbours, near enough its chord) of a polhode point, and every polhode
    // point within a step of the path: the curve is the orbit, neither more nor less. The herpolhode
    // point stays on the plane of the start, and each frame on the way finds that same plane.
    Vector3 kc;
    for (int i = 0; i < 3; ++i) kc[i] = (I[(i + 1) % 3] - I[(i + 2) % 3]) / I[i];
    double rate = wLen;
    for (int i = 0; i < 3; ++i)
        rate = std::max(rate, std::fabs(omega[i]) * std::sqrt(std::fabs(kc[(i + 1) % 3] * kc[(i + 2) % 3])));
    const double h = 2e-3 / rate;
    const int steps = 100000;
    std::vector<char> polyHit(std::size_t(N), 0);
    double worstPath = 0, worstPlane = 0, worstNormal = 0, farthest = 0;
    for (int step = 0; step <= steps; ++step) {
        if (step % 20 == 0) {
            toColumnMajor(s.r, m);
            const PoinsotFrame g = poinsotFrame(I, imin, s.w, rotationFromBodyMatrix(m));
            worstPlane = std::max(worstPlane, std::fabs(dot3(f.planeNormal, g.contactLab) - f.planeOffset));
            worstNormal = std::max(worstNormal, dist3(g.planeNormal, f.planeNormal));
            farthest = std::max(farthest, dist3(g.contactLab, f.planeCentre));
            double nearest = HUGE_VAL;
            int nearestK = 0;
            for (int k = 0; k < N; ++k) {
                const double d = dist3(g.contactBody, poly[std::size_t(k)]);
                if (d < nearest) nearest = d, nearestK = k;
            }
            worstPath = std::max(worstPath, nearest);
            polyHit[std::size_t(nearestK)] = 1;
        }
        s = rk4(I, s, h);
    }
    QVERIFY2(worstPath <= maxGap, qPrintable(QString("%1 > %2").arg(worstPath).arg(maxGap)));
    QVERIFY2(worstPlane < 1e-7, qPrintable(QString::number(worstPlane)));
    QVERIFY2(worstNormal < 1e-7, qPrintable(QString::number(worstNormal)));
    // The herpolhode keeps within the radius the polhode gives, and reaches it (to a step).
    const double radius = herpolhodeRadius(I, f);
    QVERIFY2(farthest <= radius + 1e-9 && farthest >= radius - maxGap,
             qPrintable(QString("%1 against %2").arg(farthest).arg(radius)));
    // The path, sampled every 20 steps, comes nearest to polhode points all along the curve: no
    // stretch of it longer than a few steps is missed (a curve larger than the orbit would be).
    // Only when the run covers a whole turn: near the separatrix the period is long.
    int run = 0, longestMiss = 0;
    for (int k = 0; k < 2 * N; ++k) {
        run = polyHit[std::size_t(k % N)] ? 0 : run + 1;
        longestMiss = std::max(longestMiss, run);
    }
    QVERIFY2(longestMiss < N / 8, qPrintable(QString("%1 of %2 points never reached").arg(longestMiss).arg(N)));
}

void TestPoinsot::degenerate_data()
{
    QTest::addColumn<Vector3>("moments");
    QTest::addColumn<Vector3>("omega");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("steady"); // the polhode is the tip alone
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("a zero moment") << Vector3{0, 1, 2} << Vector3{1, 1, 1} << false << false;
    QTest::newRow("all moments zero") << Vector3{0, 0, 0} << Vector3{1, 1, 1} << false << false;
    QTest::newRow("a negative moment") << Vector3{1, -2, 3} << Vector3{1, 1, 1} << false << false;
    QTest::newRow("NaN moment") << Vector3{1, nan, 3} << Vector3{1, 1, 1} << false << false;
    QTest::newRow("infinite moment") << Vector3{1, inf, 3} << Vector3{1, 1, 1} << false << false;
    QTest::newRow("at rest") << Vector3{1, 2, 3} << Vector3{0, 0, 0} << false << false;
    QTest::newRow("NaN omega") << Vector3{1, 2, 3} << Vector3{nan, 0, 1} << false << false;
    QTest::newRow("huge omega") << Vector3{1, 2, 3} << Vector3{1e300, 1e300, 0} << false << false;
    QTest::newRow("spherical") << Vector3{2, 2, 2} << Vector3{1, 0.5, 0.2} << true << true;
    QTest::newRow("pure spin, smallest") << Vector3{1, 2, 3} << Vector3{-2, 0, 0} << true << true;
    QTest::newRow("pure spin, intermediate") << Vector3{1, 2, 3} << Vector3{0, 2, 0} << true << true;
    QTest::newRow("symmetric, on the equator") << Vector3{2, 2, 3} << Vector3{0.6, 0.8, 0} << true << true;
    QTest::newRow("tiny omega") << Vector3{1, 2, 3} << Vector3{1e-200, 1e-200, 1e-200} << true << false;
}

void TestPoinsot::degenerate()
{
    QFETCH(Vector3, moments);
    QFETCH(Vector3, omega);
    QFETCH(bool, valid);
    QFETCH(bool, steady);
    double m[16];
    toColumnMajor(rotation({1, 1, 0}, 0.7), m);
    const PoinsotFrame f = poinsotFrame(moments, 1, omega, rotationFromBodyMatrix(m));
    QCOMPARE(f.valid, valid);
    for (const Vector3 &v :
         {f.semiAxes, f.contactBody, f.contactLab, f.momentumBody, f.planeNormal, f.planeCentre, f.planeU, f.planeV})
        QVERIFY(allFinite(v));
    QVERIFY(std::isfinite(f.scale) && std::isfinite(f.planeOffset) && std::isfinite(f.twiceEnergy)
            && std::isfinite(f.momentum));
    const std::vector<Vector3> poly = polhode(moments, f, 64);
    QCOMPARE(poly.empty(), !valid);
    for (const Vector3 &x : poly) {
        QVERIFY(allFinite(x));
        if (steady) QCOMPARE(x, f.contactBody);
    }
    if (valid && !steady) QVERIFY(dist3(poly[32], f.contactBody) > 0);
    QVERIFY(std::isfinite(herpolhodeRadius(moments, f)));

    // The phase portrait's curves and the click map stay finite as well.
    for (const EnergyContour &c : energyContours(moments, 1.5, 10, 32))
        for (const Vector3 &x : c.points) QVERIFY(allFinite(x));
    for (const EnergyContour &c : kvelta::separatrices(moments, 1.5, 32))
        for (const Vector3 &x : c.points) QVERIFY(allFinite(x));
    QVERIFY(allFinite(omegaForMomentumDirection(moments, {1, 2, 3}, 2)));
    QVERIFY(allFinite(omegaForMomentumDirection(moments, omega, 2)));
}

void TestPoinsot::contours_data()
{
    QTest::addColumn<Vector3>("moments");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("lowLevels"); // of them, around the smallest-moment axis
    QTest::newRow("1 2 3") << Vector3{1, 2, 3} << 10 << 5;
    QTest::newRow("3 1 2, odd") << Vector3{3, 1, 2} << 9 << 4;
    QTest::newRow("near-sphere") << Vector3{1, 1.001, 1.002} << 12 << 6;
    QTest::newRow("oblate symmetric") << Vector3{2, 2, 3} << 8 << 0;
    QTest::newRow("prolate symmetric") << Vector3{1, 3, 3} << 8 << 8;
    QTest::newRow("spherical") << Vector3{2, 2, 2} << 10 << 0;
}

void TestPoinsot::contours()
{
    QFETCH(Vector3, moments);
    QFETCH(int, levels);
    QFETCH(int, lowLevels);
    const Vector3 &I = moments;
    const double Lm = 2.5;
    const std::vector<EnergyContour> cs = energyContours(I, Lm, levels, 200);
    const bool spherical = I[0] == I[1] && I[1] == I[2];
    QCOMPARE(int(cs.size()), spherical ? 0 : 2 * levels);
    int low = 0;
    const int smallest = int(std::min_element(I.begin(), I.end()) - I.begin());
    const double iMid = std::max(std::min(I[0], I[1]), std::min(std::max(I[0], I[1]), I[2]));
    for (const EnergyContour &c : cs) {
        QVERIFY(c.axis >= 0 && c.axis < 3);
        QVERIFY(c.pole == 1 || c.pole == -1);
        QCOMPARE(int(c.points.size()), 200);
        if (c.axis == smallest && I[c.axis] < iMid) ++low;
        // Lower energies than the separatrix's circle the largest axis, higher ones the smallest.
        const double sep = Lm * Lm / iMid;
        QVERIFY(c.axis == smallest ? c.twiceEnergy > sep : c.twiceEnergy < sep);
        for (const Vector3 &n : c.points) {
            QVERIFY(std::fabs(len3(n) - 1) < 1e-12);
            const double e = Lm * Lm * (n[0] * n[0] / I[0] + n[1] * n[1] / I[1] + n[2] * n[2] / I[2]);
            QVERIFY2(std::fabs(e / c.twiceEnergy - 1) < 1e-12, qPrintable(QString::number(e / c.twiceEnergy - 1)));
            QVERIFY(n[c.axis] * c.pole > 0);
            QCOMPARE(circledAxis(I, n), c.axis);
        }
    }
    QCOMPARE(low, 2 * lowLevels);
}

void TestPoinsot::separatrices_data()
{
    QTest::addColumn<Vector3>("moments");
    QTest::addColumn<int>("mid");
    QTest::newRow("1 2 3") << Vector3{1, 2, 3} << 1;
    QTest::newRow("2 3 1") << Vector3{2, 3, 1} << 0;
    QTest::newRow("close moments") << Vector3{1, 1 + 1e-6, 1 + 2e-6} << 1;
    QTest::newRow("wide") << Vector3{1e3, 1e-3, 1} << 2;
    QTest::newRow("symmetric: none") << Vector3{2, 2, 3} << -1;
}

void TestPoinsot::separatrices()
{
    QFETCH(Vector3, moments);
    QFETCH(int, mid);
    const Vector3 &I = moments;
    const double Lm = 0.7;
    const std::vector<EnergyContour> ss = kvelta::separatrices(I, Lm, 256);
    if (mid < 0) {
        QVERIFY(ss.empty());
        return;
    }
    QCOMPARE(int(ss.size()), 2);
    QVERIFY(ss[0].pole != ss[1].pole);
    for (const EnergyContour &c : ss) {
        QCOMPARE(c.axis, mid);
        QVERIFY(std::fabs(c.twiceEnergy / (Lm * Lm / I[mid]) - 1) < 1e-15);
        // Through both ends of the intermediate axis.
        for (int end : {1, -1}) {
            Vector3 pole{0, 0, 0};
            pole[mid] = end;
            double nearest = HUGE_VAL;
            for (const Vector3 &n : c.points) nearest = std::min(nearest, dist3(n, pole));
            QVERIFY2(nearest < 1e-12, qPrintable(QString::number(nearest)));
        }
        for (std::size_t k = 0; k < c.points.size(); ++k) {
            const Vector3 &n = c.points[k];
            QVERIFY(std::fabs(len3(n) - 1) < 1e-12);
            const double e = Lm * Lm * (n[0] * n[0] / I[0] + n[1] * n[1] / I[1] + n[2] * n[2] / I[2]);
            QVERIFY2(std::fabs(e / c.twiceEnergy - 1) < 1e-9, qPrintable(QString::number(e / c.twiceEnergy - 1)));
            // It parts the two families: the direction just off the curve, towards either side
            // across it, circles the smallest-moment axis on one side and the largest on the other.
            const Vector3 &next = c.points[(k + 1) % c.points.size()];
            if (std::fabs(n[mid]) > 0.99) continue; // the crossing at the pole belongs to both
            const Vector3 t{next[0] - n[0], next[1] - n[1], next[2] - n[2]};
            const Vector3 across{n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
            const double al = len3(across);
            const double d = 1e-4;
            const Vector3 plus{n[0] + d * across[0] / al, n[1] + d * across[1] / al, n[2] + d * across[2] / al};
            const Vector3 minus{n[0] - d * across[0] / al, n[1] - d * across[1] / al, n[2] - d * across[2] / al};
            const int a = circledAxis(I, plus), b = circledAxis(I, minus);
            QVERIFY(a >= 0 && b >= 0 && a != b && a != mid && b != mid);
        }
    }
}

void TestPoinsot::clickInverse()
{
    // The click map ω = I⁻¹·L gives back an L of the asked direction and length, for directions
    // all over the sphere and moments of several shapes.
    const Vector3 bodies[] = {{1, 2, 3}, {3, 1, 2}, {2, 2, 3}, {1e-3, 1, 1e3}};
    for (const Vector3 &I : bodies) {
        for (int k = 0; k < 50; ++k) {
            const double z = -1 + 2 * (k + 0.5) / 50, phi = 2.39996 * k; // a Fibonacci sphere
            const Vector3 d{std::sqrt(1 - z * z) * std::cos(phi), std::sqrt(1 - z * z) * std::sin(phi), z};
            const double Lm = 0.3 + k;
            const Vector3 w = omegaForMomentumDirection(I, {3 * d[0], 3 * d[1], 3 * d[2]}, Lm);
            const Vector3 L{I[0] * w[0], I[1] * w[1], I[2] * w[2]};
            QVERIFY(std::fabs(len3(L) / Lm - 1) < 1e-12);
            const Vector3 dir{L[0] / len3(L), L[1] / len3(L), L[2] / len3(L)};
            QVERIFY2(dist3(dir, d) < 1e-6, qPrintable(QString::number(dist3(dir, d))));
        }
    }
    // A near-pole pick is a unit direction at the asked tilt from that pole, and at the
    // intermediate axis it is not steady: it lies on a curve that flips.
    for (int axis = 0; axis < 3; ++axis)
        for (int pole : {1, -1}) {
            const Vector3 n = nearPoleDirection(axis, pole, 0.02);
            QVERIFY(std::fabs(len3(n) - 1) < 1e-15);
            QVERIFY(std::fabs(std::acos(n[axis] * pole) - 0.02) < 1e-12);
            QVERIFY(circledAxis({1, 2, 3}, n) >= 0);
        }
    QCOMPARE(circledAxis({1, 2, 3}, nearPoleDirection(1, -1, 0.02)) == 1, false);
}

void TestPoinsot::herpolhodeTrail()
{
    // The trail of a real motion: its points lie on the plane (to float rounding), a step apart at
    // least, up to its capacity; a new motion with another plane starts it afresh.
    const Vector3 I{1, 2, 3};
    State s{{0.4, 1, 0.3}, rotation({1, 0, 0}, 0.4)};
    HerpolhodeTrail trail;
    double m[16];
    PoinsotFrame first;
    for (int step = 0; step < 200000 && trail.count() < HerpolhodeTrail::kCapacity; ++step) {
        toColumnMajor(s.r, m);
        const PoinsotFrame f = poinsotFrame(I, 1, s.w, rotationFromBodyMatrix(m));
        if (step == 0) first = f;
        trail.add(f);
        trail.add(f); // a second paint of the same state adds nothing
        s = rk4(I, s, 0.01);
    }
    QCOMPARE(trail.count(), HerpolhodeTrail::kCapacity);
    const float *p = trail.data();
    for (int k = 0; k < trail.count(); ++k) {
        const Vector3 x{p[3 * k], p[3 * k + 1], p[3 * k + 2]};
        QVERIFY(std::fabs(dot3(first.planeNormal, x) - first.planeOffset) < 1e-6);
        if (k > 0) {
            const Vector3 prev{p[3 * k - 3], p[3 * k - 2], p[3 * k - 1]};
            QVERIFY(dist3(x, prev) >= HerpolhodeTrail::kMinStep * (1 - 1e-6));
        }
    }
    // Full: the oldest tenth goes, the new point comes.
    const std::vector<float> full(trail.data(), trail.data() + 3 * trail.count());
    for (int step = 0; step < 100; ++step) s = rk4(I, s, 0.01);
    toColumnMajor(s.r, m);
    const PoinsotFrame later = poinsotFrame(I, 1, s.w, rotationFromBodyMatrix(m));
    const float *end = trail.data() + 3 * (trail.count() - 1);
    QVERIFY(dist3(later.contactLab, {end[0], end[1], end[2]}) > 3 * HerpolhodeTrail::kMinStep);
    trail.add(later);
    const int dropped = HerpolhodeTrail::kCapacity / 10;
    QCOMPARE(trail.count(), HerpolhodeTrail::kCapacity - dropped + 1);
    QVERIFY(std::equal(full.begin() + 3 * dropped, full.end(), trail.data()));
    QCOMPARE(trail.data()[3 * (trail.count() - 1)], float(later.contactLab[0]));
    // The same ω with the body turned (the plane turned, its offset kept): afresh.
    double turned[16];
    toColumnMajor(rotation({0, 1, 0}, 0.5), turned);
    trail.add(poinsotFrame(I, 1, s.w, rotationFromBodyMatrix(turned)));
    QCOMPARE(trail.count(), 1);
    // Another ω (another plane): afresh, with the new contact point first.
    const PoinsotFrame other = poinsotFrame(I, 1, {1, 0.2, 0.1}, rotationFromBodyMatrix(m));
    trail.add(other);
    QCOMPARE(trail.count(), 1);
    QCOMPARE(trail.data()[0], float(other.contactLab[0]));
    // Spin about the body's X with X along the lab's X, then about its Y turned onto the lab's X:
    // the same normal, another offset (the plane moved along it): afresh.
    double straight[16], yOnX[16];
    toColumnMajor(rotation({1, 0, 0}, 0), straight);
    toColumnMajor(rotation({0, 0, 1}, -M_PI / 2), yOnX);
    trail.add(poinsotFrame(I, 1, {1, 0, 0}, rotationFromBodyMatrix(straight)));
    trail.add(poinsotFrame(I, 1, {0, 1, 0}, rotationFromBodyMatrix(yOnX)));
    QCOMPARE(trail.count(), 1);
    QVERIFY(std::fabs(trail.data()[0] - 0.65 * std::sqrt(0.5)) < 1e-6);
    trail.add(PoinsotFrame()); // an invalid frame changes nothing
    QCOMPARE(trail.count(), 1);
    trail.clear();
    QCOMPARE(trail.count(), 0);
}

QTEST_APPLESS_MAIN(TestPoinsot)
#include "tst_poinsot.moc"
