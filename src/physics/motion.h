// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated body in motion, without Qt or GL: the moments and their Euler coefficients, the
// body-frame angular velocity, the orientation, the simulated time and the method that advances
// them. The timer's tick, the video and the tests all move the body through advance(dt).
//
// The state is kept in plain public fields laid out as the 3D view exposes them, so that the
// view can hand out references into it and whatever is written there is what the next advance
// uses: ω as three doubles, the orientation as a column-major 4 × 4 (the GL layout, the body's
// X, Y and Z axes in the first three columns). orientation() reads that as an Eigen matrix.
//
// The view's ω is the panel's ω times Speed: the motion at Speed s is the motion at Speed 1
// sampled at s·t (and a negative Speed runs it backwards), since ω(t) ↦ s·ω(s·t), R(t) ↦ R(s·t)
// maps solutions of Euler's equations onto solutions. setPanelOmega, setSpeed and panelOmega
// convert (through rigidbody.h's viewUnits and panelUnits); nothing outside converts by hand.
#pragma once

#include <Eigen/Core>

#include "exactmotion.h"
#include "measuredmotion.h"
#include "motionmethod.h"

namespace kvelta {

class Motion;

// One way of moving the body through a tick of dt simulated seconds in the motion's sub-steps.
// A measured motion (recorded ω played back) is one more of these (ReplayStepper).
class MotionStepper
{
public:
    virtual ~MotionStepper() = default;
    // Advances m's ω and orientation by dt; false when a sub-step is beyond any finite use (the
    // method has blown up for absurd inputs): the state is then the last finite one.
    virtual bool advance(Motion &m, double dt) const = 0;
};

// Explicit Euler as the program always ran it: each sub-step takes all three increments of ω
// from ω before it, then turns the body about its own X, Y and Z axes in turn by the new ω times
// the sub-step (angles through kDegreesPerRadian, as the GL took them).
class ClassicEulerStepper : public MotionStepper
{
public:
    bool advance(Motion &m, double dt) const override;
};

// Classical fourth-order Runge–Kutta on ω and the orientation together, the orientation as a
// unit quaternion q with dq/dt = ½·q·(0, ω): the four stages use the same ω values for both, so
// the pair is fourth-order accurate. q is normalised after every sub-step (which changes it by
// the method's own error only).
class RungeKutta4Stepper : public MotionStepper
{
public:
    bool advance(Motion &m, double dt) const override;
};

// The implicit midpoint rule, y₁ = y₀ + h·f((y₀ + y₁)/2), on ω and the orientation. It is the
// one-stage Gauss collocation method, which is symplectic and keeps every quadratic invariant of
// the equations exactly (up to the rounding and the solve): 2E = ωᵀIω and |L|² = ωᵀI²ω are
// quadratic in ω, so neither drifts, however long the run. For R, dR/dt = R·[ω]× with ω at the
// midpoint, it gives R₁ = R₀·cay(h·ω_mid), the Cayley map, which is exactly a rotation (RᵀR is
// a quadratic invariant too). The ω equation is solved by Newton's method to the rounding.
class MidpointStepper : public MotionStepper
{
public:
    bool advance(Motion &m, double dt) const override;
};

// The closed form: the body where the exact motion from the last start has it at the motion's
// time. Without a motion the closed form can give (a moment that is not positive) the body
// holds still.
class ExactStepper : public MotionStepper
{
public:
    bool advance(Motion &m, double dt) const override;
};

// A measured toss played back (Motion::startReplay): the replay's time moves by dt times the
// motion's speed, which is the slow-motion factor while replaying (the view's ω is the measured ω
// times it, as the simulated ω is the panel's times Speed), and the body and the ghost are put
// where the measurement and the fitted free motion have them then.
class ReplayStepper : public MotionStepper
{
public:
    bool advance(Motion &m, double dt) const override;
};

class Motion
{
public:
    Motion();

    // ---- state (see the head of the file for the layout) ----
    double Ix = 1, Iy = 1, Iz = 1;
    double Imin = 1;               // the smallest moment, as the panel compares them
    double kx = 0, ky = 0, kz = 0; // Euler coefficients of the moments
    double omega[3] = {0, 0, 0};   // body frame, rad/s: the panel's ω times speed
    double bodyMatrix[16];         // orientation, GL layout
    double speed = 1;
    int subSteps = 1000; // sub-steps per advance for the stepping methods

    // The exact motion from the last start, run beside any method: it is the body in Exact mode
    // and the ghost otherwise. exactTime is the simulated time since that start.
    bool exact = false; // Exact mode; otherwise the stepping method below
    double exactTime = 0;
    double ghostMatrix[16];
    double exactApart = 0; // degrees between the body and the ghost; NaN without an exact motion

    // ---- set-up ----
    // The moments with their coefficients and the smallest.
    void setMoments(double ix, double iy, double iz);
    // ω from the panel's ω (rad/s at Speed 1) and this speed.
    void setPanelOmega(const Eigen::Vector3d &panel, double newSpeed);
    // One component (0 = x, 1 = y, 2 = z) from the panel at the present speed; the other two
    // keep what they are, integrated.
    void setPanelOmega(int axis, double value);
    // A new speed: the current ω rescaled (or the panel's ω when speed 0 left nothing to rescale),
    // and the exact motion started afresh from there.
    void setSpeed(double newSpeed, const Eigen::Vector3d &panel);
    // ω in the panel's units (0 at speed 0).
    Eigen::Vector3d panelOmega() const;

    // The method in use: Exact when exact is set, the stepping method otherwise. Choosing Exact
    // puts the body where the exact motion from the last start is now (the true motion of what
    // was started, not a new start from a drifted state); choosing another goes on from here.
    MotionMethod method() const;
    void setMethod(MotionMethod m);
    // The stepping method used outside Exact mode.
    MotionMethod steppingMethod() const { return stepping; }

    // Starts the exact motion afresh from the current orientation and ω, at time 0.
    void restartExact();
    // The ghost's motion: the exact motion from the last start, or while replaying the free
    // motion fitted to the toss.
    const ExactMotion &exactMotion() const { return replaying() ? measured.fitted() : reference; }

    // ---- replay of a measured toss ----
    // Keeps the simulation's state (moments, ω, orientation, speed, ghost), takes the replay's
    // moments and puts the body at its start with the ghost on it. From then on advance() plays
    // the measurement and the method is left aside until stopReplay() puts all of it back; the
    // exact motion from the simulation's last start and its time are kept meanwhile, and a method
    // chosen meanwhile is taken when the simulation is back. The replay
    // stops at the toss's end (the catch): advance() says Ended and the body stays there.
    void startReplay(const MeasuredMotion &toss, double rate);
    void stopReplay();
    bool replaying() const { return !measured.empty(); }
    const MeasuredMotion &replay() const { return measured; }
    // Seconds into the toss (0…its duration).
    double replayTime() const { return replayAt; }
    // Puts the body and the ghost at time t of the toss (held to 0…its duration).
    void seek(double t);
    // The slow-motion factor: the toss's seconds per simulated second (the speed while replaying).
    void setReplayRate(double rate);

    // ---- motion ----
    enum class Result {
        Moved,
        Refused,   // a sub-step blew up: the state is the last finite one
        HeldStill, // Exact mode without an exact motion: nothing moves
        Ended,     // a replay reached its end (or its start, run backwards) and stays there
    };
    Result advance(double dt);

    // The orientation as a rotation matrix (columns: the body axes in the world) and back.
    Eigen::Matrix3d orientation() const;
    void setOrientation(const Eigen::Matrix3d &R);
    Eigen::Vector3d angularVelocity() const { return Eigen::Map<const Eigen::Vector3d>(omega); }
    void setAngularVelocity(const Eigen::Vector3d &w);

    // Euler's right-hand side dω/dt for this body's coefficients.
    Eigen::Vector3d omegaRate(const Eigen::Vector3d &w) const
    {
        return {-kx * w.y() * w.z(), -ky * w.x() * w.z(), -kz * w.x() * w.y()};
    }
    double twiceKineticEnergy() const;
    double angularMomentumSquared() const;

    const MotionStepper &stepper(MotionMethod m) const;

private:
    void followExact();

    MotionMethod stepping = MotionMethod::Classic;
    ExactMotion reference;
    ClassicEulerStepper classic;
    RungeKutta4Stepper rk4;
    MidpointStepper midpoint;
    ExactStepper closedForm;
    ReplayStepper replayer;

    // The replay and the simulation's state it set aside.
    MeasuredMotion measured;
    double replayAt = 0;
    struct Kept {
        Eigen::Vector3d moments;
        Eigen::Vector3d omega;
        double bodyMatrix[16], ghostMatrix[16];
        double speed, exactApart;
        bool exact;
    } kept{};
};

} // namespace kvelta
