// SPDX-License-Identifier: GPL-3.0-or-later
#include "poinsot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <Eigen/Geometry>

#include "rigidbody.h"

namespace kvelta {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool validMoments(const Vector3 &I)
{
    return (I.array() > 0).all() && I.allFinite();
}

// The body's axes by increasing moment; equal moments keep their axis order.
std::array<int, 3> axesByMoment(const Vector3 &I)
{
    std::array<int, 3> p{0, 1, 2};
    std::stable_sort(p.begin(), p.end(), [&I](int a, int b) { return I[a] < I[b]; });
    return p;
}

// How the curve through a direction runs: around axis k, with uᵢ = rᵢ·cos²φ, uⱼ = rⱼ·sin²φ.
struct CurveShape {
    bool steady = true; // the direction does not move
    int k = -1, i = -1, j = -1;
    double ri = 0, rj = 0;
};

// n is a unit vector and the moments are valid.
CurveShape curveShape(const Vector3 &I, const Vector3 &n)
{
    CurveShape c;
    const std::array<int, 3> p = axesByMoment(I);
    if (!(I[p[0]] < I[p[2]])) return c; // spherical: every direction is steady
    // A direction with ω = I⁻¹L along L is steady: a principal axis, or a direction in the plane
    // of two equal moments. The relative tolerance only catches rounding of such directions.
    const Vector3 w = n.cwiseQuotient(I);
    if (w.cross(n).norm() <= 1e-14 * w.norm()) return c;

    // Of the two families (around the smallest-moment axis, around the largest), the one whose
    // rᵢ is at most 1; next to the separatrix rounding may leave both a hair above or below, and
    // the smaller is then as good as the other.
    double best = HUGE_VAL;
    for (int side = 0; side < 2; ++side) {
        const int k = side == 0 ? p[0] : p[2];
        const int i = p[1];
        const int j = side == 0 ? p[2] : p[0];
        const double gi = std::fabs(I[i] - I[k]) / I[i];
        const double gj = std::fabs(I[j] - I[k]) / I[j];
        if (!(gi > 0)) continue; // the intermediate moment equals I[k]: no curve circles k
        const double q = gi * n[i] * n[i] + gj * n[j] * n[j];
        const double ri = q / gi;
        if (ri < best) {
            best = ri;
            c.steady = false;
            c.k = k;
            c.i = i;
            c.j = j;
            c.ri = std::min(ri, 1.0);
            c.rj = std::min(q / gj, 1.0);
        }
    }
    if (!(c.ri > 0) && !(c.rj > 0)) c.steady = true;
    return c;
}

bool unitDirection(const Vector3 &direction, Vector3 &n)
{
    const double len = direction.norm();
    if (!(len > 0) || !std::isfinite(len)) return false;
    n = direction / len;
    return true;
}

} // namespace

Vector3 drawnEllipsoidSemiAxes(const Vector3 &moments, double Imin, double radius)
{
    Vector3 a;
    for (int i = 0; i < 3; ++i) a[i] = radius * ellipsoidScale(moments[i], Imin, moments[0], moments[1], moments[2]);
    return a;
}

PoinsotFrame poinsotFrame(const Vector3 &moments, double Imin, const Vector3 &omega, const Eigen::Matrix3d &orientation,
                          double radius)
{
    PoinsotFrame f;
    f.semiAxes = drawnEllipsoidSemiAxes(moments, Imin, radius);
    if (!validMoments(moments) || !omega.allFinite() || !(radius > 0) || !orientation.allFinite()) return f;
    const Vector3 L = moments.cwiseProduct(omega);
    const double twoE = omega.dot(L);
    const double lLen = L.norm();
    if (!std::isfinite(twoE) || !std::isfinite(lLen)) return f;
    // The geometry depends on the direction of ω only: worked out from ω over its largest
    // component, so that neither a tiny nor a large ω underflows or overflows on the way.
    const double big = omega.cwiseAbs().maxCoeff();
    if (!(big > 0)) return f;
    const Vector3 w = omega / big;
    // s² Σ ωᵢ²/aᵢ² = 1 puts s·ω on the drawn ellipsoid.
    const double q = w.cwiseQuotient(f.semiAxes).squaredNorm();
    if (!(q > 0) || !std::isfinite(q)) return f;
    const double sw = 1 / std::sqrt(q); // s·big

    f.scale = sw / big;
    f.twiceEnergy = twoE;
    f.momentum = lLen;
    f.momentumBody = L;
    f.contactBody = sw * w;
    f.contactLab = orientation * f.contactBody;
    if (!unitDirection(orientation * moments.cwiseProduct(w), f.planeNormal)) return f;
    // n·(s·ω) = s·ω·L/|L| = s·2E/|L|, measured in the lab frame (where the plane is drawn).
    f.planeOffset = f.planeNormal.dot(f.contactLab);
    f.planeCentre = f.planeOffset * f.planeNormal;
    // u across the normal from the lab axis least aligned with it: the same axis for a whole run
    // of the exact motion, so the plane's grid does not turn.
    const Vector3 &n = f.planeNormal;
    int least;
    n.cwiseAbs().minCoeff(&least);
    unitDirection(Vector3::Unit(least).cross(n), f.planeU);
    f.planeV = n.cross(f.planeU);
    f.valid = true;
    return f;
}

void HerpolhodeTrail::clear()
{
    std::vector<float>().swap(xyz);
}

void HerpolhodeTrail::add(const PoinsotFrame &frame)
{
    if (!frame.valid) return;
    if (!xyz.empty()) {
        const double turned = normal.cross(frame.planeNormal).norm();
        if (turned > kPlaneTolerance || normal.dot(frame.planeNormal) < 0
            || std::fabs(frame.planeOffset - offset) > kPlaneTolerance * offset)
            xyz.clear();
    }
    if (xyz.empty()) {
        normal = frame.planeNormal;
        offset = frame.planeOffset;
        xyz.reserve(3 * 256);
    } else {
        const Vector3 last = Eigen::Vector3f::Map(xyz.data() + xyz.size() - 3).cast<double>();
        if ((frame.contactLab - last).norm() < kMinStep) return;
        if (count() >= kCapacity) xyz.erase(xyz.begin(), xyz.begin() + 3 * (kCapacity / 10));
    }
    for (double c : frame.contactLab) xyz.push_back(float(c));
}

std::vector<Vector3> momentumCurve(const Vector3 &moments, const Vector3 &direction, int count)
{
    std::vector<Vector3> out;
    Vector3 n;
    if (count < 1 || !validMoments(moments) || !unitDirection(direction, n)) return out;
    const CurveShape c = curveShape(moments, n);
    if (c.steady) return std::vector<Vector3>(std::size_t(count), n);

    // The angle of the start on the ellipse (√rᵢ cos φ, √rⱼ sin φ) of its two small components.
    const double si = std::sqrt(c.ri), sj = std::sqrt(c.rj);
    const double phi0 = std::atan2(sj > 0 ? n[c.j] / sj : 0.0, si > 0 ? n[c.i] / si : 0.0);
    const double sign = n[c.k] < 0 ? -1.0 : 1.0;
    out.reserve(std::size_t(count));
    out.push_back(n);
    for (int m = 1; m < count; ++m) {
        const double phi = phi0 + 2 * kPi * m / count;
        Vector3 v;
        v[c.i] = si * std::cos(phi);
        v[c.j] = sj * std::sin(phi);
        v[c.k] = sign * std::sqrt(std::max(0.0, 1 - v[c.i] * v[c.i] - v[c.j] * v[c.j]));
        out.push_back(v);
    }
    return out;
}

int circledAxis(const Vector3 &moments, const Vector3 &direction)
{
    Vector3 n;
    if (!validMoments(moments) || !unitDirection(direction, n)) return -1;
    const CurveShape c = curveShape(moments, n);
    return c.steady ? -1 : c.k;
}

std::vector<Vector3> polhode(const Vector3 &moments, const PoinsotFrame &frame, int count)
{
    std::vector<Vector3> out;
    if (!frame.valid) return out;
    const Vector3 &c = frame.contactBody;
    const Vector3 l = moments.cwiseProduct(c);
    if (count < 1) return out;
    if (circledAxis(moments, l) < 0) return std::vector<Vector3>(std::size_t(count), c); // steady
    out = momentumCurve(moments, l, count);
    // x = t·I⁻¹n for the unit directions n of L, with t putting the tip back on the ellipsoid
    // (t = s·|L|, found without |L|, which may underflow for a tiny ω).
    const double t = 1 / out[0].cwiseQuotient(moments.cwiseProduct(frame.semiAxes)).norm();
    for (Vector3 &v : out) v = (t * v).cwiseQuotient(moments);
    out[0] = c; // the start is the tip itself, not its rounded image
    return out;
}

double herpolhodeRadius(const Vector3 &moments, const PoinsotFrame &frame)
{
    if (!frame.valid) return 0;
    // At a polhode point x the plane's normal is along the body-frame L ∝ I·x, and the contact
    // lies planeOffset along it: the rest of |x| runs within the plane. |x|² = t²·Σnᵢ²/Iᵢ² is
    // linear in cos²φ along the curve, so its extremes are where φ is a multiple of π/2.
    const Vector3 &c = frame.contactBody;
    Vector3 n;
    if (!unitDirection(moments.cwiseProduct(c), n)) return 0;
    std::vector<Vector3> ends{n};
    const CurveShape shape = curveShape(moments, n);
    if (!shape.steady) {
        const double sign = n[shape.k] < 0 ? -1.0 : 1.0;
        const int axes[2] = {shape.i, shape.j};
        const double rs[2] = {shape.ri, shape.rj};
        for (int e = 0; e < 2; ++e) {
            Vector3 v = Vector3::Zero();
            v[axes[e]] = std::sqrt(rs[e]);
            v[shape.k] = sign * std::sqrt(std::max(0.0, 1 - rs[e]));
            ends.push_back(v);
        }
    }
    const double t = 1 / n.cwiseQuotient(moments.cwiseProduct(frame.semiAxes)).norm();
    double r2 = 0;
    for (const Vector3 &v : ends) {
        const Vector3 x = (t * v).cwiseQuotient(moments);
        const double along = x.dot(v); // v is the unit L there
        r2 = std::max(r2, x.squaredNorm() - along * along);
    }
    return std::sqrt(std::max(0.0, r2));
}

std::vector<EnergyContour> energyContours(const Vector3 &moments, double momentum, int levels, int pointsPerCurve)
{
    std::vector<EnergyContour> out;
    if (!validMoments(moments) || levels < 1 || pointsPerCurve < 1) return out;
    const std::array<int, 3> p = axesByMoment(moments);
    const int mid = p[1];
    // The families present, each with its share of the levels.
    int around[2] = {p[0], p[2]};
    int share[2] = {0, 0};
    const bool lowFamily = moments[p[0]] < moments[mid];
    const bool highFamily = moments[mid] < moments[p[2]];
    if (lowFamily && highFamily) {
        share[0] = levels / 2;
        share[1] = levels - share[0];
    } else if (lowFamily) {
        share[0] = levels;
    } else if (highFamily) {
        share[1] = levels;
    }
    // A level is named by where it crosses the great circle from its axis to the intermediate
    // one: evenly spread angles strictly between the pole and the intermediate axis (or, for a
    // symmetric body, the equator of steady rotations).
    for (int f = 0; f < 2; ++f) {
        const int k = around[f];
        for (int m = 1; m <= share[f]; ++m) {
            const double theta = 0.5 * kPi * m / (share[f] + 1);
            for (int pole : {1, -1}) {
                Vector3 n = Vector3::Zero();
                n[k] = pole * std::cos(theta);
                n[mid] = std::sin(theta);
                EnergyContour c;
                c.axis = k;
                c.pole = pole;
                c.twiceEnergy = momentum * momentum * n.cwiseAbs2().cwiseQuotient(moments).sum();
                c.points = momentumCurve(moments, n, pointsPerCurve);
                out.push_back(std::move(c));
            }
        }
    }
    return out;
}

std::vector<EnergyContour> separatrices(const Vector3 &moments, double momentum, int pointsPerCurve)
{
    std::vector<EnergyContour> out;
    if (!validMoments(moments) || pointsPerCurve < 1) return out;
    const std::array<int, 3> p = axesByMoment(moments);
    const int a = p[0], b = p[1], c = p[2];
    if (!(moments[a] < moments[b] && moments[b] < moments[c])) return out;
    // Σuᵢ = 1 and Σuᵢ/Iᵢ = 1/I_b leave u_a·(1/I_a − 1/I_b) = u_c·(1/I_b − 1/I_c): two planes
    // through the intermediate axis, L_a·√ga = ±L_c·√gc, each cutting the sphere in a great circle.
    const double ga = (moments[b] - moments[a]) / (moments[a] * moments[b]);
    const double gc = (moments[c] - moments[b]) / (moments[b] * moments[c]);
    // Unit vector in the plane across the intermediate axis: (√gc, √ga) normalised in (a, c).
    const double h = std::hypot(ga, gc);
    const double ea = std::sqrt(gc / h), ec = std::sqrt(ga / h);
    const double len = std::hypot(ea, ec);
    for (int pole : {1, -1}) {
        EnergyContour s;
        s.axis = b;
        s.pole = pole;
        s.twiceEnergy = momentum * momentum / moments[b];
        s.points.reserve(std::size_t(pointsPerCurve));
        for (int m = 0; m < pointsPerCurve; ++m) {
            const double phi = 2 * kPi * m / pointsPerCurve;
            Vector3 v = Vector3::Zero();
            v[b] = std::cos(phi);
            v[a] = std::sin(phi) * ea / len;
            v[c] = pole * std::sin(phi) * ec / len;
            s.points.push_back(v);
        }
        out.push_back(std::move(s));
    }
    return out;
}

Vector3 omegaForMomentumDirection(const Vector3 &moments, const Vector3 &direction, double momentum)
{
    Vector3 n, w = Vector3::Zero();
    if (!unitDirection(direction, n) || !std::isfinite(momentum)) return w;
    for (int i = 0; i < 3; ++i)
        if (moments[i] > 0 && std::isfinite(moments[i])) w[i] = momentum * n[i] / moments[i];
    return w;
}

Vector3 nearPoleDirection(int axis, int pole, double tilt)
{
    Vector3 v = Vector3::Zero();
    if (axis < 0 || axis > 2) return v;
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    // Towards the two other axes by 0.8 and 0.6 of the tilt.
    v[axis] = (pole < 0 ? -1 : 1) * std::cos(tilt);
    v[a] = 0.8 * std::sin(tilt);
    v[b] = 0.6 * std::sin(tilt);
    return v;
}

} // namespace kvelta
