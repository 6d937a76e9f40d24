// SPDX-License-Identifier: GPL-3.0-or-later
// Tosses in a gyroscope recording: the free flights found, and the body fitted to them.
//
// A hand is a torque. While the body flies free its measured ω obeys Euler's equations for one
// set of moments, so |L| = |I·ω| stays put; while the hand winds it up, holds, turns or catches
// it, it does not. findTosses looks for the stretches where |ω| is large, estimates the moments
// there from Euler's equations (linear in the moments), and keeps the stretch around the middle
// over which |I·ω| stays flat. fitTosses then fits the motion by nonlinear least squares on
// the ω residual (a toss alone by Eigen's Levenberg–Marquardt, all tosses together by Ceres
// Solver), the model being Euler's equations integrated by RK4 at steps of |ω|·h ≤ 0.1 (a
// relative error near 1e-4 over a flight, a tenth of a phone gyroscope's noise) with their exact
// derivatives by the variational equations, and moves each window's edges to where the fitted
// free motion stops explaining the samples.
//
// The fitted quantities: the principal moments along the sensor's x, y, z (the smallest = 1),
// each toss's ω₀ at its start, a constant gyroscope bias and a small fixed rotation from the
// body's principal axes to the sensor's. Saturated samples (a component at the sensor's limit)
// are left out. Uncertainties are one standard deviation from the Jacobian at the solution,
// scaled by the residual; a moment whose uncertainty is over 5 % of it is ill-determined and has
// no value. A steady spin (a symmetric body tumbling about one of its equal axes, say) leaves
// every moment ill-determined: any body spins steadily about a principal axis.
//
// Air drag, optional (FitOptions::fitDrag, off by default): a torque −c·|ω|·I·ω in the free
// flight, so that Euler's equations gain ω̇ = … − c·|ω|·ω, with one coefficient c (1/rad) per body,
// shared by the tosses of the joint fit and fitted with its uncertainty like the rest.
#pragma once

#include <Eigen/Core>

#include <cstddef>
#include <vector>

#include "gyroseries.h"

namespace kvelta {

struct TossOptions {
    double clipLimit = 34.5;        // rad/s: a component this large is the sensor's limit (±2000°/s)
    double activeRate = 2.0;        // rad/s: slower than this, the body is in the hand
    double minDuration = 0.25;      // s: shorter flights are not told from a jolt
    double plateauTolerance = 0.05; // |I·ω| within this fraction of the flight's own
    double maxRelativeRms = 0.12;   // a fit worse than this fraction of |ω| is no free flight
};

struct Toss {
    std::size_t first = 0, last = 0; // sample indices of the window, inclusive
    double start = 0, end = 0;       // s
    double duration() const { return end - start; }
    double meanRate = 0; // mean |ω| over the window, rad/s
};

// The free-flight windows, in time order, before fitting (fitTosses refines them).
std::vector<Toss> findTosses(const GyroSeries &s, const TossOptions &options = {});

struct FitOptions {
    bool fixedMoments = false; // fit everything but the moments, which are `moments`
    bool fitDrag = false;      // fit the air-drag coefficient too (without, the flight is free)
    Eigen::Vector3d moments = Eigen::Vector3d::Ones();
    TossOptions toss;
};

struct TossFit {
    Toss toss;                                         // the window, refined by the fit
    Eigen::Vector3d moments = Eigen::Vector3d::Ones(); // along the sensor's x, y, z, smallest = 1
    Eigen::Vector3d momentSigma = Eigen::Vector3d::Zero();
    bool illDetermined[3] = {false, false, false};
    // ω at the window's start along the sensor's x, y, z, bias removed
    Eigen::Vector3d w0 = Eigen::Vector3d::Zero();
    Eigen::Vector3d w0Sigma = Eigen::Vector3d::Zero();
    double rms = 0;            // rad/s, over the samples fitted
    bool flips = false;        // the middle axis' ω reversed while it carried half of |ω| or more
    double periodMeasured = 0; // s, twice the mean time between reversals; 0 without two of them
    double periodFit = 0;      // s, the fitted motion's; 0 when it does not flip
    int clipped = 0;           // saturated samples left out
    bool steady = false;       // ω kept still: a spin about a principal axis, no moment told
    double drag = 0;           // 1/rad, the drag coefficient c of this toss; 0 unless fitted
    double dragSigma = 0;
};

struct JointFit {
    bool ok = false;
    Eigen::Vector3d moments = Eigen::Vector3d::Ones();
    Eigen::Vector3d momentSigma = Eigen::Vector3d::Zero();
    bool illDetermined[3] = {false, false, false};
    Eigen::Vector3d bias = Eigen::Vector3d::Zero();
    Eigen::Vector3d biasSigma = Eigen::Vector3d::Zero();
    Eigen::Vector3d rotation = Eigen::Vector3d::Zero(); // rad, about x, then y, then z: principal axes → sensor
    bool dragFitted = false;
    double drag = 0; // 1/rad, the body's drag coefficient c; 0 unless fitted
    double dragSigma = 0;
    double rms = 0;
    std::vector<TossFit> tosses; // each toss fitted alone with the joint bias and rotation
};

// Finds the tosses and fits them, each alone and all together (one body: shared moments, bias
// and rotation; each toss its own ω₀). Tosses that free motion cannot explain are dropped.
JointFit fitTosses(const GyroSeries &s, const FitOptions &options = {});

// The same with the windows given (widened, narrowed or chosen by the user): none is dropped
// and the windows are kept as they are.
JointFit fitTosses(const GyroSeries &s, const std::vector<Toss> &windows, const FitOptions &options = {});

// The fitted model of the flight: ω (principal axes) carried from time t to `target` by Euler's
// equations with the drag coefficient c (0: the free motion), integrated as the fit does (RK4,
// steps of |ω|·h ≤ 0.1).
void propagateOmega(const Eigen::Vector3d &moments, double drag, Eigen::Vector3d &w, double t, double target);

// The same with the derivatives of the final ω the fit's Jacobian is made of, by the variational
// equations: by the start ω (columns 0–2), by ln I₂ and ln I₃ (columns 3–4, I₁ held) and by c
// (column 5).
Eigen::Matrix<double, 3, 6> propagateOmegaSensitivity(const Eigen::Vector3d &moments, double drag, Eigen::Vector3d &w,
                                                      double t, double target);

// The principal frame → sensor rotation of a fit: small angles about x, then y, then z
// (Rz·Ry·Rx), as JointFit::rotation gives them.
Eigen::Matrix3d principalToSensor(const Eigen::Vector3d &angles);

// The replay: the orientation at each sample first…last (the rotation matrix that takes body
// coordinates to world coordinates, v_world = R·v_body; the identity at `first`) integrated from
// the measured ω, bias removed, by the midpoint rule on unit quaternions (second order: the error
// of one step is (|ω|·h)³/24 and grows linearly).
std::vector<Eigen::Matrix3d> integrateOrientation(const GyroSeries &s, std::size_t first, std::size_t last,
                                                  const Eigen::Vector3d &bias);

} // namespace kvelta
