// SPDX-License-Identifier: GPL-3.0-or-later
// The exact torque-free motion of a rigid body, in closed form, without Qt or GL.
//
// From the principal moments, the body-frame angular velocity ω₀ and the orientation R₀ at t = 0
// it gives ω(t) and R(t) for any t, negative too, at the cost of a few function calls and with
// no error that grows with t beyond the rounding of t itself:
//   - ω(t) follows the Jacobi functions sn, cn, dn of u = u₀ ± λt (Boost.Math), the polhode
//     circling the largest or the smallest axis depending on the side of the middle moment that
//     L²/2E lies on; exactly on the separatrix sn, cn, dn become tanh, sech, sech;
//   - R(t) = Aᵀ·Rz(ψ(t))·B(t): A takes the lab frame to one with the fixed angular momentum L
//     along z, B(t) takes the body frame to one with m(t) = I·ω(t) along z, and ψ(t), the turn
//     about L, is a linear term plus an incomplete elliptic integral of the third kind (an
//     arctangent on the separatrix). L in the lab frame is therefore fixed by construction.
// Orientations are rotation matrices taking body coordinates to world coordinates: the columns
// are the body axes in the world. With the body-frame ω the
// orientation moves as dR/dt = R·[ω]×, which is how the program turns its body about its own axes.
#pragma once

#include <Eigen/Core>

namespace kvelta {

class ExactMotion
{
public:
    // Why a motion cannot be had. The caller shows it and keeps the body still.
    enum class Problem {
        None,
        MomentNotPositive, // a moment is zero, negative or not a number
        NotFinite,         // ω₀ or R₀ is not finite, or the motion's energy overflows
    };

    // Which closed form the motion takes.
    enum class Kind {
        Steady,     // ω₀ lies along a principal axis (any axis of a sphere; ω₀ = 0): uniform turn
        Elliptic,   // the polhode circles the largest or the smallest axis
        Separatrix, // L²/2E equals the middle moment: the body approaches its middle axis for ever
    };

    // A body at rest in the identity orientation.
    ExactMotion();
    // The motion of a body with these moments started from ω₀ (rad/s, body frame) and R₀. R₀ is
    // taken as the nearest rotation, so a matrix that float rounding has bent slightly will do.
    ExactMotion(double Ix, double Iy, double Iz, const Eigen::Vector3d &w0, const Eigen::Matrix3d &R0);

    bool valid() const { return why == Problem::None; }
    Problem problem() const { return why; }
    // The problem in one English sentence; empty for none (the program translates its own).
    static const char *describe(Problem p);

    Kind kind() const { return form; }
    // The time between two sign changes of the middle axis' ω, 2K(k)/λ; infinity when there
    // are none (steady rotation, the separatrix).
    double halfPeriod() const;

    // ω (body frame) and R at time t. An invalid motion holds still: ω = 0, R = R₀ (the
    // identity if R₀ was not finite).
    void at(double t, Eigen::Vector3d &w, Eigen::Matrix3d &R) const;

private:
    void startSteady(const Eigen::Vector3d &w0);
    void startElliptic(const Eigen::Vector3d &wj);
    void startSeparatrix(const Eigen::Vector3d &wj);
    void jacobi(double t, double &sn, double &cn, double &dn, double &turn) const;

    Problem why = Problem::None;
    Kind form = Kind::Steady;
    Eigen::Matrix3d R0 = Eigen::Matrix3d::Identity(); // the start orientation, orthonormal
    Eigen::Vector3d omega = Eigen::Vector3d::Zero();  // steady: ω, constant
    // The principal frame the closed form is written in: J coordinates are P times body ones, P a
    // signed permutation and a proper rotation (J-coordinate r is ±body coordinate axis r);
    // J3 is the axis the polhode circles, J2 the middle.
    Eigen::Matrix3d P = Eigen::Matrix3d::Identity();
    Eigen::Vector3d J = Eigen::Vector3d::Ones();
    double dir = 1;                                // +1 when J3 is the largest moment, −1 when the smallest
    Eigen::Vector3d amp = Eigen::Vector3d::Zero(); // amplitudes of ω along J1, J2, J3
    double s1 = 1, s2 = 1, s3 = 1;                 // signs of the cn (sech), sn (tanh) and dn (sech) terms
    double lambda = 0, kp2 = 0;                    // the rate λ and the complementary parameter k'² = 1 − k²
    double quarter = 0, quarter3 = 0;              // K(k) and Π(n, k), complete
    double n = 0;                                  // the characteristic of the third-kind integral, ≤ 0
    double u0 = 0, pi0 = 0;                        // u at t = 0 and the third-kind integral there
    double L = 0;                                  // |L|
    double turnRate = 0, turnScale = 0;
    double psi0 = 0;
    Eigen::Matrix3d At = Eigen::Matrix3d::Identity(); // Aᵀ: from the frame with L along z to the lab
};

// Rotations against the view's bodyMatrix, a column-major 4×4 whose columns 0, 1, 2 are the body
// axes in world coordinates.
Eigen::Matrix3d rotationFromBodyMatrix(const double m[16]);
void bodyMatrixFromRotation(const Eigen::Matrix3d &R, double m[16]);

// The angle (radians, 0…π) of the rotation that takes orientation A to orientation B.
double rotationAngleBetween(const Eigen::Matrix3d &A, const Eigen::Matrix3d &B);

} // namespace kvelta
