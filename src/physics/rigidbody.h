// SPDX-License-Identifier: GPL-3.0-or-later
// The physics of the torque-free rigid body, without Qt or GL: what the view integrates, what the
// panel loads and what the plot shows all come from here.
//
// Euler's equations without torque, I·dω/dt + ω × (I·ω) = 0, written per body axis as
//   dωx/dt = −kx·ωy·ωz,  dωy/dt = −ky·ωx·ωz,  dωz/dt = −kz·ωx·ωy,
// with kx = (Iz − Iy)/Ix, ky = (Ix − Iz)/Iy, kz = (Iy − Ix)/Iz. The body in motion, orientation
// included, is kvelta::Motion (motion.h); these are the pieces it and the tools are made of.
#pragma once

#include <cmath>

#include <Eigen/Core>

namespace kvelta {

// Degrees per radian for the angles of the classic sub-step. Exactly this decimal, not 180/π: the
// program has always turned by it, and changing it would change every orientation it computes.
constexpr double kDegreesPerRadian = 57.2957795;

struct EulerCoefficients {
    double kx, ky, kz;
};

// (a − b) / I; a zero, negative or NaN moment gives 0, so that the equations stay finite for a
// degenerate body (that axis then simply keeps its angular velocity).
double eulerCoefficient(double a, double b, double I);

// kx, ky, kz of the moments Ix, Iy, Iz, each by eulerCoefficient.
EulerCoefficients eulerCoefficients(double Ix, double Iy, double Iz);

// The smallest moment, compared as the panel always has: first Ix against Iy, then Iz.
double smallestMoment(double Ix, double Iy, double Iz);

// Whether a rigid body can have these principal moments: each at most the sum of the other two
// (a flat body has one equal to the sum). Decimal input rounds, so the sum is allowed a relative
// 1e-12 more.
bool momentsOfARealBody(double Ix, double Iy, double Iz);

// Semi-axis of Poinsot's ellipsoid along the axis of moment I: sqrt(Imin / I). A zero moment
// would stretch it to infinity, so such an axis gets the longest semi-axis (1) instead, and the
// smallest positive moment stands in for an Imin that is not positive.
double ellipsoidScale(double I, double Imin, double Ix, double Iy, double Iz);

// The sub-step of one tick: timeStep split into iterPerFrame equal parts, and the factor that
// turns an angular velocity into the angle (degrees) of one sub-step.
struct SubStep {
    double dt;      // seconds
    double degrees; // dt × kDegreesPerRadian
};
SubStep subStep(double timeStep, int iterPerFrame);

// One explicit-Euler sub-step. All three increments come from ω (body frame, rad/s) before the
// sub-step; the new ω is returned in w and the angles (degrees) by which the body then turns
// about its own X, Y and Z axes in turn. When those angles are beyond any finite use (explicit
// Euler has blown up for absurd inputs) it returns false and leaves w and turn as they were: the
// caller keeps its last state. Inline because it is the innermost loop of every tick; the
// operations and their order are those the program has always used, so the motion stays the
// same to the last bit.
inline bool eulerSubStep(const EulerCoefficients &k, const SubStep &s, Eigen::Vector3d &w, Eigen::Vector3d &turn)
{
    const double dX = -k.kx * w.y() * w.z() * s.dt;
    const double dY = -k.ky * w.x() * w.z() * s.dt;
    const double dZ = -k.kz * w.x() * w.y() * s.dt;
    const Eigen::Vector3d next(w.x() + dX, w.y() + dY, w.z() + dZ);
    const Eigen::Vector3d angles = next * s.degrees;
    if (!(angles.cwiseAbs().sum() < 1e30)) return false;
    w = next;
    turn = angles;
    return true;
}

// The program's one orthonormaliser: R made a proper rotation again. A matrix near a rotation (a
// turned one that rounding has stretched and sheared a little) becomes the nearest rotation, its
// orthogonal polar factor; one farther off gets its columns X and Y by Gram–Schmidt and Z = X × Y.
// Returns false (and sets the identity) when R is not finite or has no usable columns.
bool orthonormalise(Eigen::Matrix3d &R);

// The same for the orientation part of a body matrix (GL layout: column-major 4 × 4, the body's
// X, Y and Z axes in the first three columns); the rest of the matrix is left as it is, and so is
// a matrix that is not finite (the motion that made it has blown up, which its caller reports).
// Done once per tick, it removes only what the rounding of the tick's steps added.
void orthonormalizeAxes(double m[16]);

// The view's ω is the panel's ω times Speed. These two are the only conversions between them:
// the motion model (motion.h) and the plot's record go through them.
inline Eigen::Vector3d viewUnits(const Eigen::Vector3d &panelOmega, double speed)
{
    return panelOmega * speed;
}
// The view's ω in the panel's units; a speed of 0 leaves nothing to divide, and the body is held
// still then: zero.
inline Eigen::Vector3d panelUnits(const Eigen::Vector3d &viewOmega, double speed)
{
    if (speed == 0) return Eigen::Vector3d::Zero();
    return viewOmega / speed;
}

// The angular velocity after the speed factor changed from oldSpeed to newSpeed: the current,
// integrated ω rescaled (multiplied first, then divided), or, when oldSpeed is 0 and ω therefore
// carries nothing, the panel's ω times newSpeed. A NaN oldSpeed counts as not 0.
Eigen::Vector3d rescaledForSpeed(const Eigen::Vector3d &current, double oldSpeed, double newSpeed,
                                 const Eigen::Vector3d &panel);

// How far the simulated time per tick moves towards each new measure of the real time per tick:
// a quarter of the way, so that one slow second (a window being dragged, a busy machine) moves it
// only a little while a lasting change is followed within a few seconds.
constexpr double kTimeStepSmoothing = 0.25;

// The simulated time per tick after a period of periodSeconds that counted n ticks: moved by
// kTimeStepSmoothing from previous towards the measured periodSeconds / n. A period without a
// tick measures nothing: the step stays.
double smoothedTimeStep(double previous, int n, double periodSeconds);

// Twice the kinetic energy, 2E = Ix·ωx² + Iy·ωy² + Iz·ωz²; conserved by the exact motion.
double twiceKineticEnergy(double Ix, double Iy, double Iz, double wx, double wy, double wz);

// The squared length of the angular momentum, |L|² = (Ix·ωx)² + (Iy·ωy)² + (Iz·ωz)²; conserved too.
double angularMomentumSquared(double Ix, double Iy, double Iz, double wx, double wy, double wz);

// The largest |ω| that the torque-free motion through this state reaches. In the squares
// u = (Lx², Ly², Lz²) the motion keeps Σu = |L|² and Σu/I = 2E, a segment that the polhode runs
// from end to end; |ω|² = Σu/I² is linear along it, so its largest value is at an end, where one
// component of L is zero. For a body with a moment that is not positive, the current |ω|.
double largestAngularSpeed(double Ix, double Iy, double Iz, double wx, double wy, double wz);

} // namespace kvelta
