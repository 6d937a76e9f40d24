// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <limits>

#include "rigidbody.h"

namespace kvelta {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

using Eigen::Matrix3d;
using Eigen::Vector3d;
using Eigen::Vector4d;

// The cross-product matrix [v]×, [v]×·u = v × u.
Matrix3d crossMatrix(const Vector3d &v)
{
    Matrix3d m;
    m << 0, -v.z(), v.y(), v.z(), 0, -v.x(), -v.y(), v.x(), 0;
    return m;
}

bool finite(const Vector3d &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Quaternions as (w, x, y, z) in a Vector4d, so that the Runge–Kutta stages add them as vectors.
// dq/dt for the body-frame ω: ½·q·(0, ω).
Vector4d quaternionRate(const Vector4d &q, const Vector3d &w)
{
    const Vector3d v(q[1], q[2], q[3]);
    const Vector3d dv = 0.5 * (q[0] * w + v.cross(w));
    return {-0.5 * v.dot(w), dv.x(), dv.y(), dv.z()};
}

// A tick's stepping leaves the orientation in m; back to a rotation once per tick, as the
// program always did. A tick that turned nothing leaves the matrix exactly as it was.
void storeOrientation(Motion &m, const Matrix3d &R)
{
    double before[16];
    std::copy(m.bodyMatrix, m.bodyMatrix + 16, before);
    m.setOrientation(R);
    if (!std::equal(before, before + 16, m.bodyMatrix)) orthonormalizeAxes(m.bodyMatrix);
}

} // namespace

const char *motionMethodName(MotionMethod m)
{
    switch (m) {
    case MotionMethod::Classic: return "Classic";
    case MotionMethod::RungeKutta4: return "RK4";
    case MotionMethod::Midpoint: return "Midpoint";
    case MotionMethod::Exact: return "Exact";
    }
    return "Classic";
}

MotionMethod motionMethodFromName(const char *name)
{
    for (MotionMethod m : {MotionMethod::RungeKutta4, MotionMethod::Midpoint, MotionMethod::Exact}) {
        const char *known = motionMethodName(m);
        const std::size_t n = std::strlen(known);
        bool same = std::strlen(name) == n;
        for (std::size_t i = 0; same && i < n; ++i)
            same =
                std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(known[i]));
        if (same) return m;
    }
    return MotionMethod::Classic;
}

// ---- the methods ----

bool ClassicEulerStepper::advance(Motion &m, double dt) const
{
    const SubStep step = subStep(dt, m.subSteps);
    const EulerCoefficients k{m.kx, m.ky, m.kz};
    Vector3d w = m.angularVelocity();
    Matrix3d R = m.orientation();
    Vector3d turn;
    bool refused = false;
    for (int i = 0; i < m.subSteps; ++i) {
        if (!eulerSubStep(k, step, w, turn)) {
            refused = true;
            break;
        }
        // The GL turned the body about its axes as they lie in the world, the columns of R:
        // Rot(R·x, a)·Rot(R·y, b)·Rot(R·z, c)·R. A turn about a world axis R·e is R·Rot(e)·Rᵀ,
        // so for a rotation R that product is R·Rx(a)·Ry(b)·Rz(c), three plain turns about the
        // body's own axes, applied on the right: the same update in doubles, and cheaper.
        const double a = turn.x() * (kPi / 180), b = turn.y() * (kPi / 180), c = turn.z() * (kPi / 180);
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                     sc = std::sin(c);
        Matrix3d T;                                                    // Rx(a)·Ry(b)·Rz(c)
        T << cb * cc, -cb * sc, sb,                                    //
            sa * sb * cc + ca * sc, -sa * sb * sc + ca * cc, -sa * cb, //
            -ca * sb * cc + sa * sc, ca * sb * sc + sa * cc, ca * cb;
        R = R * T;
    }
    m.setAngularVelocity(w);
    storeOrientation(m, R);
    return !refused;
}

bool RungeKutta4Stepper::advance(Motion &m, double dt) const
{
    const int n = std::max(m.subSteps, 1);
    const double h = dt / n;
    Vector3d w = m.angularVelocity();
    const Eigen::Quaterniond q0(m.orientation());
    Vector4d q(q0.w(), q0.x(), q0.y(), q0.z());
    bool refused = false;
    for (int i = 0; i < n; ++i) {
        const Vector3d w1 = w, k1 = m.omegaRate(w1);
        const Vector4d p1 = quaternionRate(q, w1);
        const Vector3d w2 = w + 0.5 * h * k1, k2 = m.omegaRate(w2);
        const Vector4d p2 = quaternionRate(q + 0.5 * h * p1, w2);
        const Vector3d w3 = w + 0.5 * h * k2, k3 = m.omegaRate(w3);
        const Vector4d p3 = quaternionRate(q + 0.5 * h * p2, w3);
        const Vector3d w4 = w + h * k3, k4 = m.omegaRate(w4);
        const Vector4d p4 = quaternionRate(q + h * p3, w4);
        const Vector3d wNext = w + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
        Vector4d qNext = q + h / 6 * (p1 + 2 * p2 + 2 * p3 + p4);
        const double norm = qNext.norm();
        if (!finite(wNext) || !(wNext.norm() * h < 1e30) || !(norm > 0) || !std::isfinite(norm)) {
            refused = true;
            break;
        }
        w = wNext;
        q = qNext / norm;
    }
    m.setAngularVelocity(w);
    storeOrientation(m, Eigen::Quaterniond(q[0], q[1], q[2], q[3]).toRotationMatrix());
    return !refused;
}

bool MidpointStepper::advance(Motion &m, double dt) const
{
    const int n = std::max(m.subSteps, 1);
    const double h = dt / n;
    Vector3d w = m.angularVelocity();
    Matrix3d R = m.orientation();
    bool refused = false;
    for (int i = 0; i < n && !refused; ++i) {
        // Newton's method on F(x) = x − w − h·f((w + x)/2), from the explicit Euler guess. The
        // invariants are kept only as well as F is solved, so it runs until the update is at the
        // rounding of x (quadratic convergence gets there in two or three iterations for any
        // step the program takes).
        Vector3d x = w + h * m.omegaRate(w);
        bool converged = false;
        for (int it = 0; it < 30 && finite(x); ++it) {
            const Vector3d mid = 0.5 * (w + x);
            const Vector3d F = x - w - h * m.omegaRate(mid);
            Matrix3d J;                               // ∂F/∂x = 1 − (h/2)·∂f/∂ω at the midpoint
            J << 0, -m.kx * mid.z(), -m.kx * mid.y(), //
                -m.ky * mid.z(), 0, -m.ky * mid.x(),  //
                -m.kz * mid.y(), -m.kz * mid.x(), 0;
            J = Matrix3d::Identity() - 0.5 * h * J;
            const Vector3d delta = J.inverse() * F;
            x -= delta;
            if (delta.norm() <= 4 * std::numeric_limits<double>::epsilon() * x.norm()) {
                converged = true;
                break;
            }
        }
        if (!converged || !finite(x) || !(x.norm() * h < 1e30)) {
            refused = true;
            break;
        }
        const Vector3d mid = 0.5 * (w + x);
        // The Cayley map cay(A) = (1 − A/2)⁻¹(1 + A/2) of A = [h·ω_mid]×, in closed form.
        const Vector3d a = 0.5 * h * mid;
        const Matrix3d A = crossMatrix(a);
        R = R * (Matrix3d::Identity() + 2 / (1 + a.squaredNorm()) * (A + A * A));
        w = x;
    }
    m.setAngularVelocity(w);
    storeOrientation(m, R);
    return !refused;
}

bool ExactStepper::advance(Motion &m, double) const
{
    const ExactMotion &e = m.exactMotion();
    if (!e.valid()) return true; // holds still
    Vector3d w;
    Matrix3d R;
    e.at(m.exactTime, w, R);
    m.setAngularVelocity(w);
    bodyMatrixFromRotation(R, m.bodyMatrix);
    return true;
}

bool ReplayStepper::advance(Motion &m, double dt) const
{
    m.seek(m.replayTime() + dt * m.speed);
    return true;
}

// ---- the motion ----

Motion::Motion()
{
    Eigen::Map<Eigen::Matrix4d>(bodyMatrix).setIdentity();
    Eigen::Map<Eigen::Matrix4d>(ghostMatrix).setIdentity();
}

void Motion::setMoments(double ix, double iy, double iz)
{
    Ix = ix;
    Iy = iy;
    Iz = iz;
    const EulerCoefficients k = eulerCoefficients(ix, iy, iz);
    kx = k.kx;
    ky = k.ky;
    kz = k.kz;
    Imin = smallestMoment(ix, iy, iz);
}

void Motion::setPanelOmega(const Vector3d &panel, double newSpeed)
{
    speed = newSpeed;
    setAngularVelocity(viewUnits(panel, newSpeed));
}

void Motion::setPanelOmega(int axis, double value)
{
    if (axis < 0 || axis > 2) return;
    omega[axis] = speed * value;
}

void Motion::setSpeed(double newSpeed, const Vector3d &panel)
{
    setAngularVelocity(rescaledForSpeed(angularVelocity(), speed, newSpeed, panel));
    speed = newSpeed;
    // The exact motion at the new speed is another one: it starts from where the body is.
    restartExact();
}

Vector3d Motion::panelOmega() const
{
    return panelUnits(angularVelocity(), speed);
}

MotionMethod Motion::method() const
{
    return (replaying() ? kept.exact : exact) ? MotionMethod::Exact : stepping;
}

void Motion::setMethod(MotionMethod m)
{
    // A replay leaves the method aside: the choice counts when the simulation is back.
    if (replaying()) {
        kept.exact = m == MotionMethod::Exact;
        if (!kept.exact) stepping = m;
        return;
    }
    if (m != MotionMethod::Exact) {
        // From the body as it is: the orientation goes on without a jump.
        exact = false;
        stepping = m;
        return;
    }
    exact = true;
    if (!reference.valid()) {
        exactApart = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    closedForm.advance(*this, 0);
    std::copy(bodyMatrix, bodyMatrix + 16, ghostMatrix);
    exactApart = 0;
}

void Motion::restartExact()
{
    if (replaying()) return; // the simulation's exact motion waits for it unchanged
    reference = ExactMotion(Ix, Iy, Iz, angularVelocity(), orientation());
    exactTime = 0;
    Vector3d w0;
    Matrix3d R0;
    reference.at(0, w0, R0);
    bodyMatrixFromRotation(R0, ghostMatrix);
    exactApart = reference.valid() ? 0.0 : std::numeric_limits<double>::quiet_NaN();
}

Motion::Result Motion::advance(double dt)
{
    if (replaying()) {
        replayer.advance(*this, dt);
        const bool atEnd = speed >= 0 ? replayAt >= measured.duration() : replayAt <= 0;
        return atEnd ? Result::Ended : Result::Moved;
    }
    exactTime += dt;
    if (exact) {
        if (!reference.valid()) {
            exactApart = std::numeric_limits<double>::quiet_NaN();
            return Result::HeldStill;
        }
        closedForm.advance(*this, dt);
        std::copy(bodyMatrix, bodyMatrix + 16, ghostMatrix);
        exactApart = 0;
        return Result::Moved;
    }
    const bool ok = stepper(stepping).advance(*this, dt);
    followExact();
    return ok ? Result::Moved : Result::Refused;
}

// After the stepping method: where the exact motion from the same start has the body now.
void Motion::followExact()
{
    if (!reference.valid()) {
        exactApart = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    Vector3d w;
    Matrix3d R;
    reference.at(exactTime, w, R);
    bodyMatrixFromRotation(R, ghostMatrix);
    Matrix3d body = orientation();
    // The body matrix written from outside may be only near a rotation: the angle is the one of
    // the nearest rotation.
    orthonormalise(body);
    exactApart = rotationAngleBetween(body, R) * kDegrees;
}

void Motion::startReplay(const MeasuredMotion &toss, double rate)
{
    if (toss.empty()) return;
    if (!replaying()) {
        kept.moments = {Ix, Iy, Iz};
        kept.omega = angularVelocity();
        std::copy(bodyMatrix, bodyMatrix + 16, kept.bodyMatrix);
        std::copy(ghostMatrix, ghostMatrix + 16, kept.ghostMatrix);
        kept.speed = speed;
        kept.exactApart = exactApart;
        kept.exact = exact;
    }
    exact = false; // the ghost is drawn beside the body
    measured = toss;
    setMoments(toss.moments().x(), toss.moments().y(), toss.moments().z());
    speed = rate;
    seek(0);
}

void Motion::stopReplay()
{
    if (!replaying()) return;
    measured = MeasuredMotion();
    replayAt = 0;
    setMoments(kept.moments.x(), kept.moments.y(), kept.moments.z());
    setAngularVelocity(kept.omega);
    std::copy(kept.bodyMatrix, kept.bodyMatrix + 16, bodyMatrix);
    std::copy(kept.ghostMatrix, kept.ghostMatrix + 16, ghostMatrix);
    speed = kept.speed;
    exactApart = kept.exactApart;
    exact = kept.exact;
}

void Motion::seek(double t)
{
    if (!replaying()) return;
    replayAt = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, measured.duration());
    Matrix3d R;
    Vector3d w;
    measured.at(replayAt, R, w);
    setOrientation(R);
    setAngularVelocity(viewUnits(w, speed));
    const ExactMotion &ghost = measured.fitted();
    if (!ghost.valid()) {
        exactApart = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    Vector3d gw;
    Matrix3d G;
    ghost.at(replayAt, gw, G);
    bodyMatrixFromRotation(G, ghostMatrix);
    exactApart = rotationAngleBetween(orientation(), G) * kDegrees;
}

void Motion::setReplayRate(double rate)
{
    if (!replaying()) return;
    speed = rate;
    seek(replayAt);
}

const MotionStepper &Motion::stepper(MotionMethod m) const
{
    switch (m) {
    case MotionMethod::RungeKutta4: return rk4;
    case MotionMethod::Midpoint: return midpoint;
    case MotionMethod::Exact: return closedForm;
    case MotionMethod::Classic: break;
    }
    return classic;
}

Eigen::Matrix3d Motion::orientation() const
{
    return rotationFromBodyMatrix(bodyMatrix);
}

void Motion::setOrientation(const Matrix3d &R)
{
    Eigen::Map<Eigen::Matrix4d>(bodyMatrix).topLeftCorner<3, 3>() = R;
}

void Motion::setAngularVelocity(const Vector3d &w)
{
    Vector3d::Map(omega) = w;
}

double Motion::twiceKineticEnergy() const
{
    return kvelta::twiceKineticEnergy(Ix, Iy, Iz, omega[0], omega[1], omega[2]);
}

double Motion::angularMomentumSquared() const
{
    return kvelta::angularMomentumSquared(Ix, Iy, Iz, omega[0], omega[1], omega[2]);
}

} // namespace kvelta
