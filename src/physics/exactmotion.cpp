// SPDX-License-Identifier: GPL-3.0-or-later
// The closed form of the free rigid body's motion, derived here in the principal frame J1, J2, J3
// (J2 the middle moment, J3 the axis the polhode circles) so that one set of formulas covers both
// regimes. With d_i = L² − 2E·J_i and dir = sign(J3 − J2):
//   λ² = (J3 − J2)·d1 / (J1·J2·J3),   k² = (J2 − J1)·(−d3) / ((J3 − J2)·d1),
//   k'² = 1 − k² = (J3 − J1)·d2 / ((J3 − J2)·d1),
//   ω1 = s·A1·cn u,  ω2 = A2·sn u,  ω3 = s·A3·dn u,  u = u₀ + dir·λ·t,
//   A1² = −d3 / (J1·(J3 − J1)),  A2² = −d3 / (J2·(J3 − J2)),  A3² = d1 / (J3·(J3 − J1)),
// all ratios positive on either side. Putting these into J·dω/dt = (J·ω) × ω term by term fixes
// the signs: s is the sign of ω3, and u runs backwards when J3 is the smallest moment. On the
// separatrix (d2 = 0, k = 1, J3 taken as the largest) each of the four branches needs its own
// signs: ω1 = s1·A1·sech u, ω2 = s2·A2·tanh u, ω3 = s3·A3·sech u with s2 = s1·s3.
//
// The orientation. With Q = A·R·Pᵀ (J frame to the frame where L lies along z), Q·m = |L|·e_z,
// so Q = Rz(ψ)·B with B a rotation built from n = m/|m| alone:
//   B = [[c, −s, 0], [n3·s, n3·c, −ρ], [n1, n2, n3]],  ρ = √(n1² + n2²), c = n2/ρ, s = n1/ρ,
// defined wherever m is off the J3 axis, which the motion never reaches unless it is steady.
// Q' = Q·[ω]× gives ω = ψ'·n + β with [β]× = Bᵀ·B', and the components along J1, J2 of β's part
// drop out of ω1·n1 + ω2·n2, leaving
//   ψ' = |L|·(J1·ω1² + J2·ω2²) / (J1²·ω1² + J2²·ω2²) = |L|/J3 + |L|·(J3 − J1)/(J1·J3) / (1 − n·sn²u),
//   n = −J3·(J2 − J1) / (J1·(J3 − J2)) ≤ 0,
// whose integral over t is |L|·t/J3 + |L|·|J3 − J1|/(J1·J3·λ)·(Π(n; am u, k) − Π(n; am u₀, k)).
// On the separatrix the same integral is elementary: with ν = −n,
//   ∫ du / (1 + ν·tanh²u) = (u + √ν·atan(√ν·tanh u)) / (1 + ν).
#include "exactmotion.h"

#include <Eigen/Geometry>

#include "rigidbody.h"

#include <boost/math/special_functions/ellint_rf.hpp>
#include <boost/math/special_functions/ellint_rj.hpp>
#include <boost/math/special_functions/jacobi_elliptic.hpp>

#include <cmath>
#include <limits>

namespace kvelta {

namespace {

using Eigen::Matrix3d;
using Eigen::Vector3d;

// Boost reports a domain error by a NaN here rather than by an exception: the constructor turns
// any NaN into Problem::NotFinite, and nothing is thrown into the program's event loop.
using namespace boost::math::policies;
using NoThrow = policy<domain_error<errno_on_error>, pole_error<errno_on_error>, overflow_error<errno_on_error>,
                       evaluation_error<errno_on_error>>;

// Below this k'² the Jacobi functions are reached through descending Landen transformations:
// Boost takes the modulus k itself, and 1 − k² near 1 has lost the digits k'² needs (the
// period and the minimum of dn depend on it); from k'² computed directly each step is exact.
constexpr double kLandenBelow = 0.125;

// sn, cn and dn of u for the parameter 1 − kp2. dn comes from cn and sn, not from Boost's
// quotient of two cosines, which loses all its digits where cn vanishes.
void jacobiFunctions(double u, double kp2, double &sn, double &cn, double &dn)
{
    if (!(kp2 < kLandenBelow)) { // NaN too: it ends here
        const double k = std::sqrt(1 - kp2);
        sn = boost::math::jacobi_elliptic(k, u, &cn, static_cast<double *>(nullptr), NoThrow());
        dn = std::sqrt(cn * cn + kp2 * sn * sn);
        return;
    }
    // Descending Landen: k₁ = (1 − k')/(1 + k'), v = u/(1 + k₁), and with the functions of v for k₁
    //   sn = (1 + k₁)·sn₁ / (1 + k₁·sn₁²),  cn = cn₁·dn₁ / (1 + k₁·sn₁²),
    //   dn = (1 − k₁·sn₁²) / (1 + k₁·sn₁²) = ((1 − k₁) + k₁·cn₁²) / (1 + k₁·sn₁²).
    const double kp = std::sqrt(kp2);
    const double k1 = (1 - kp) / (1 + kp);
    const double oneMinusK1 = 2 * kp / (1 + kp);
    const double kp2Next = 4 * kp / ((1 + kp) * (1 + kp));
    double s1, c1, d1;
    jacobiFunctions(u / (1 + k1), kp2Next, s1, c1, d1);
    const double den = 1 + k1 * s1 * s1;
    sn = (1 + k1) * s1 / den;
    cn = c1 * d1 / den;
    dn = (oneMinusK1 + k1 * c1 * c1) / den;
}

// F(φ, k) and Π(n; φ, k) at φ = am u, from sin φ = sn, cos φ = cn and √(1 − k²·sin²φ) = dn, by
// Carlson's forms, which take these arguments directly and stay accurate near k = 1:
//   F = sn·R_F(cn², dn², 1),  Π = F + (n/3)·sn³·R_J(cn², dn², 1, 1 − n·sn²)   for |φ| ≤ π/2,
// and beyond that by F(π − φ) = 2K − F(φ), Π(π − φ) = 2Π(n, k) − Π(φ). up: the sign of φ.
double firstKind(double sn, double cn, double dn, double up, double K)
{
    const double f = sn * boost::math::ellint_rf(cn * cn, dn * dn, 1.0, NoThrow());
    if (cn >= 0) return f;
    return (up >= 0 ? 2 * K : -2 * K) - f;
}

double thirdKind(double sn, double cn, double dn, double up, double n, double completePi)
{
    double p = sn * boost::math::ellint_rf(cn * cn, dn * dn, 1.0, NoThrow());
    if (n != 0) p += n / 3 * sn * sn * sn * boost::math::ellint_rj(cn * cn, dn * dn, 1.0, 1 - n * sn * sn, NoThrow());
    if (cn >= 0) return p;
    return (up >= 0 ? 2 * completePi : -2 * completePi) - p;
}

// The rotation B of the J frame that takes n = m/|m| to e_z (see the top of the file).
Matrix3d towardsMomentum(const Vector3d &m)
{
    const Vector3d n = m / m.norm();
    const double rho = std::hypot(n.x(), n.y());
    const double c = n.y() / rho, s = n.x() / rho;
    Matrix3d B;
    B << c, -s, 0,                  //
        n.z() * s, n.z() * c, -rho, //
        n.x(), n.y(), n.z();
    return B;
}

} // namespace

ExactMotion::ExactMotion() = default;

ExactMotion::ExactMotion(double Ix, double Iy, double Iz, const Vector3d &w0, const Matrix3d &R0in)
{
    const Vector3d I(Ix, Iy, Iz);
    if (!R0in.allFinite() || !w0.allFinite()) {
        why = Problem::NotFinite;
        if (R0in.allFinite()) {
            R0 = R0in;
            orthonormalise(R0);
        }
        return;
    }
    R0 = R0in;
    orthonormalise(R0);
    if (!(I.array() > 0).all() || !I.allFinite()) {
        why = Problem::MomentNotPositive;
        return;
    }
    // The energy and |L| must be finite for any of the closed forms.
    double twoE = 0, L2 = 0;
    for (int i = 0; i < 3; ++i) {
        twoE += I[i] * w0[i] * w0[i];
        L2 += I[i] * w0[i] * I[i] * w0[i];
    }
    if (!std::isfinite(twoE) || !std::isfinite(L2)) {
        why = Problem::NotFinite;
        return;
    }

    // Steady when ω lies in one eigenspace of the inertia tensor: every axis it has a component
    // along has the same moment. Decided on the components as given, free of rounding.
    double common = 0;
    bool steady = true;
    for (int i = 0; i < 3; ++i) {
        if (w0[i] == 0) continue;
        if (common == 0)
            common = I[i];
        else if (I[i] != common)
            steady = false;
    }
    if (steady) {
        startSteady(w0);
        return;
    }

    // The moments in order; J3 the axis the polhode circles: the largest when L²/2E lies at or
    // above the middle moment (d2 ≥ 0), the smallest below it.
    int axis[3], lo = 0, mid = 1, hi = 2;
    auto order = [&](int &a, int &b) {
        if (I[b] < I[a]) std::swap(a, b);
    };
    order(lo, mid), order(mid, hi), order(lo, mid);
    long double d2 = 0; // L² − 2E·I_mid, in long double for its sign (see startElliptic)
    for (int i = 0; i < 3; ++i) d2 += (long double)(I[i]) * w0[i] * w0[i] * ((long double)(I[i]) - I[mid]);
    if (d2 >= 0) {
        axis[0] = lo, axis[1] = mid, axis[2] = hi, dir = 1;
    } else {
        axis[0] = hi, axis[1] = mid, axis[2] = lo, dir = -1;
    }
    // An odd permutation would mirror the frame; turning the middle axis round makes it proper.
    const bool even = (axis[1] - axis[0] + 3) % 3 == 1;
    P.setZero();
    for (int r = 0; r < 3; ++r) {
        P(r, axis[r]) = (r == 1 && !even) ? -1 : 1;
        J[r] = I[axis[r]];
    }
    const Vector3d wj = P * w0;

    if (d2 != 0)
        startElliptic(wj);
    else
        startSeparatrix(wj);
    if (!valid()) {
        form = Kind::Steady;
        return;
    }

    // A: rows a1, a2, a3 with a3 along L in the lab; a1 from the world axis least along L.
    const Vector3d l = (R0 * Vector3d(Ix, Iy, Iz).cwiseProduct(w0)).normalized();
    int least;
    l.cwiseAbs().minCoeff(&least);
    Vector3d a1 = -l[least] * l;
    a1[least] += 1;
    a1.normalize();
    At.col(0) = a1;
    At.col(1) = l.cross(a1);
    At.col(2) = l;

    // ψ₀ from Rz(ψ₀) = A·R₀·Pᵀ·B(0)ᵀ, with B(0) from the closed form's own ω at t = 0; only the
    // upper 2×2 block is needed.
    double sn, cn, dn, turn;
    psi0 = 0;
    jacobi(0, sn, cn, dn, turn);
    const Vector3d wAt0(s1 * amp[0] * cn, s2 * amp[1] * sn, s3 * amp[2] * dn);
    const Matrix3d B = towardsMomentum(J.cwiseProduct(wAt0));
    const Eigen::Matrix2d z = (At.transpose() * R0 * P.transpose() * B.transpose()).topLeftCorner<2, 2>();
    psi0 = std::atan2(z(1, 0) - z(0, 1), z(0, 0) + z(1, 1));

    if (!std::isfinite(psi0) || !std::isfinite(lambda) || !amp.allFinite() || !std::isfinite(turnScale)
        || !std::isfinite(u0) || !std::isfinite(pi0) || !std::isfinite(quarter3)) {
        why = Problem::NotFinite;
        form = Kind::Steady;
    }
}

void ExactMotion::startSteady(const Vector3d &w0)
{
    form = Kind::Steady;
    omega = w0;
}

void ExactMotion::startElliptic(const Vector3d &wj)
{
    form = Kind::Elliptic;
    // The differences of the moments, oriented so that all are ≥ 0 on either side, and the
    // invariants' combinations written as sums of terms of one sign: no cancellation but the one
    // d2 carries by its nature near the separatrix.
    // Near the separatrix D2 is a small difference of two terms, and k'² (with it the period)
    // carries its relative error. Formed in long double, with eleven more bits where the platform
    // has them, it stays exact to double precision much closer to the separatrix.
    using LD = long double;
    const LD e21 = dir * (LD(J[1]) - J[0]), e31 = dir * (LD(J[2]) - J[0]), e32 = dir * (LD(J[2]) - J[1]);
    const LD q1 = LD(J[0]) * wj[0] * wj[0], q2 = LD(J[1]) * wj[1] * wj[1], q3 = LD(J[2]) * wj[2] * wj[2];
    const LD D1 = q2 * e21 + q3 * e31; // dir·(L² − 2E·J1)
    const LD D3 = q1 * e31 + q2 * e32; // dir·(2E·J3 − L²)
    const LD D2 = q3 * e32 - q1 * e21; // dir·(L² − 2E·J2), > 0 here
    lambda = double(std::sqrt(e32 * D1 / (LD(J[0]) * J[1] * J[2])));
    kp2 = double(e31 * D2 / (e32 * D1));
    if (kp2 > 1) kp2 = 1; // rounding only
    amp[0] = double(std::sqrt(D3 / (J[0] * e31)));
    amp[1] = double(std::sqrt(D3 / (J[1] * e32)));
    amp[2] = double(std::sqrt(D1 / (J[2] * e31)));
    s1 = s3 = (wj[2] > 0) ? 1 : -1;
    s2 = 1;
    L = J.cwiseProduct(wj).norm();

    if (!(kp2 > 0 && lambda > 0)) { // cannot be with D1, D2, D3 > 0; kept from any use if it were
        why = Problem::NotFinite;
        return;
    }
    quarter = boost::math::ellint_rf(0.0, kp2, 1.0, NoThrow());
    n = double(-J[2] * e21 / (J[0] * e32));
    quarter3 = quarter;
    if (n != 0) quarter3 += n / 3 * boost::math::ellint_rj(0.0, kp2, 1.0, 1 - n, NoThrow());

    // The start on the polhode: sn u₀ = ω2/A2, cn u₀ = s·ω1/A1, made a point of the unit circle.
    const double phi = std::atan2(wj[1] / amp[1], s1 * wj[0] / amp[0]);
    const double sn = std::sin(phi), cn = std::cos(phi), dn = std::sqrt(cn * cn + kp2 * sn * sn);
    u0 = firstKind(sn, cn, dn, phi, quarter);
    pi0 = thirdKind(sn, cn, dn, phi, n, quarter3);
    turnRate = L / J[2];
    turnScale = double(L * e31 / (J[0] * J[2] * lambda));
}

void ExactMotion::startSeparatrix(const Vector3d &wj)
{
    form = Kind::Separatrix;
    // J3 is the largest moment here (dir = 1), and all three moments differ: with two equal the
    // separatrix is made of steady rotations only.
    using LD = long double;
    const LD e21 = LD(J[1]) - J[0], e31 = LD(J[2]) - J[0], e32 = LD(J[2]) - J[1];
    const LD q1 = LD(J[0]) * wj[0] * wj[0], q2 = LD(J[1]) * wj[1] * wj[1], q3 = LD(J[2]) * wj[2] * wj[2];
    const LD D1 = q2 * e21 + q3 * e31;
    const LD D3 = q1 * e31 + q2 * e32;
    lambda = double(std::sqrt(e32 * D1 / (LD(J[0]) * J[1] * J[2])));
    kp2 = 0;
    amp[0] = double(std::sqrt(D3 / (J[0] * e31)));
    amp[1] = double(std::sqrt(D3 / (J[1] * e32)));
    amp[2] = double(std::sqrt(D1 / (J[2] * e31)));
    s1 = (wj[0] > 0) ? 1 : -1;
    s3 = (wj[2] > 0) ? 1 : -1;
    s2 = s1 * s3;
    L = J.cwiseProduct(wj).norm();
    // tanh u₀ = s2·ω2/A2 and sech u₀ = |ω3|/A3, so sinh u₀ is their quotient.
    u0 = std::asinh((s2 * wj[1] / amp[1]) / (std::fabs(wj[2]) / amp[2]));
    n = double(-J[2] * e21 / (J[0] * e32));
    const double root = std::sqrt(-n);
    // ψ = ψ₀ + |L|·t/J2 + |L|·(J3 − J2)/(J2·J3·λ)·√ν·(atan(√ν·tanh u) − atan(√ν·tanh u₀)).
    turnRate = L / J[1];
    turnScale = double(L * e32 / (J[1] * J[2] * lambda)) * root;
    pi0 = std::atan(root * std::tanh(u0));
}

void ExactMotion::jacobi(double t, double &sn, double &cn, double &dn, double &turn) const
{
    if (form == Kind::Separatrix) {
        const double u = u0 + lambda * t;
        sn = std::tanh(u);
        cn = dn = 1 / std::cosh(u);
        turn = psi0 + turnRate * t + turnScale * (std::atan(std::sqrt(-n) * sn) - pi0);
        return;
    }
    // The argument reduced by whole periods 4K first, so that a long time keeps every digit.
    const double u = u0 + dir * lambda * t;
    const double period = 4 * quarter;
    const double turns = std::nearbyint(u / period);
    const double ur = u - turns * period;
    jacobiFunctions(ur, kp2, sn, cn, dn);
    const double third = thirdKind(sn, cn, dn, ur, n, quarter3) + 4 * turns * quarter3;
    turn = psi0 + turnRate * t + turnScale * (third - pi0);
}

double ExactMotion::halfPeriod() const
{
    if (valid() && form == Kind::Elliptic) return 2 * quarter / lambda;
    return std::numeric_limits<double>::infinity();
}

void ExactMotion::at(double t, Vector3d &w, Matrix3d &R) const
{
    if (!valid()) {
        w.setZero();
        R = R0;
        return;
    }
    if (form == Kind::Steady) {
        // R(t) = R₀·exp(t·[ω]×): a uniform turn about the body axis along ω.
        w = omega;
        const double len = omega.norm();
        if (len == 0) {
            R = R0;
            return;
        }
        R = R0 * Eigen::AngleAxisd(len * t, omega / len).toRotationMatrix();
        return;
    }

    double sn, cn, dn, psi;
    jacobi(t, sn, cn, dn, psi);
    const Vector3d wj(s1 * amp[0] * cn, s2 * amp[1] * sn, s3 * amp[2] * dn);
    w = P.transpose() * wj;
    // Aᵀ·Rz(ψ)·B·P (P: J coordinates from body ones).
    const double c = std::cos(psi), s = std::sin(psi);
    Matrix3d Rz;
    Rz << c, -s, 0, s, c, 0, 0, 0, 1;
    R = At * Rz * towardsMomentum(J.cwiseProduct(wj)) * P;
}

const char *ExactMotion::describe(Problem p)
{
    switch (p) {
    case Problem::None: return "";
    case Problem::MomentNotPositive: return "The exact motion needs three positive moments of inertia.";
    case Problem::NotFinite: return "The exact motion needs a finite angular velocity and orientation.";
    }
    return "";
}

Matrix3d rotationFromBodyMatrix(const double m[16])
{
    return Eigen::Map<const Eigen::Matrix4d>(m).topLeftCorner<3, 3>();
}

void bodyMatrixFromRotation(const Matrix3d &R, double m[16])
{
    Eigen::Map<Eigen::Matrix4d> M(m);
    M.setIdentity();
    M.topLeftCorner<3, 3>() = R;
}

double rotationAngleBetween(const Matrix3d &A, const Matrix3d &B)
{
    // M = Aᵀ·B; its angle from both the trace and the skew part, accurate near 0 and near π.
    const Matrix3d M = A.transpose() * B;
    const Vector3d v(M(2, 1) - M(1, 2), M(0, 2) - M(2, 0), M(1, 0) - M(0, 1));
    return std::atan2(v.norm(), M.trace() - 1);
}

} // namespace kvelta
