// SPDX-License-Identifier: GPL-3.0-or-later
// A measured toss played back: the body turned as the gyroscope says it turned, beside the free
// motion fitted to the same samples.
//
// The frames. The gyroscope measures ω along the sensor's axes; the fit (tosses.h) finds the
// body's principal axes a small rotation P away from them (ω_sensor = P·ω_principal + bias). The
// body the view draws has its moments along its own X, Y, Z, so the replay is of the principal
// frame: ω_body = Pᵀ·(ω_measured − bias), and with Q(t) the sensor's orientation integrated from
// the measured ω (Q = 1 at the window's start), the body's is B(t) = Pᵀ·Q(t)·P. That is Q seen
// from a world turned by Pᵀ, so dB/dt = B·[ω_body]× holds, and the body starts at the identity,
// where the fitted free motion starts too: the ghost begins exactly on the body.
#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <cstddef>
#include <vector>

#include "exactmotion.h"
#include "gyroseries.h"
#include "tosses.h"

namespace kvelta {

class MeasuredMotion
{
public:
    // No samples: nothing to replay.
    MeasuredMotion() = default;
    // The samples at `times` (seconds from the start, increasing), the body's orientations there
    // (body → world) and its body-frame ω; the ghost is the free motion of a body with `moments`
    // started from `w0` at the first orientation. The three lists have one length.
    MeasuredMotion(std::vector<double> times, std::vector<Eigen::Quaterniond> orientations,
                   std::vector<Eigen::Vector3d> omegas, const Eigen::Vector3d &moments, const Eigen::Vector3d &w0);

    // Toss number `toss` of fit.tosses in the series: its window's samples, the orientation
    // integrated by integrateOrientation with the joint bias, turned into the principal frame
    // as above; the ghost with the joint moments and the toss's ω₀. A sample with a component
    // at clipLimit or beyond (the sensor saturated) takes the ghost's ω as the sensor would have
    // read it. Empty for a toss not there.
    static MeasuredMotion fromToss(const GyroSeries &series, const JointFit &fit, std::size_t toss,
                                   double clipLimit = TossOptions().clipLimit);

    bool empty() const { return time.empty(); }
    std::size_t samples() const { return time.size(); }
    double sampleTime(std::size_t i) const { return time[i]; }
    // Seconds from the first sample to the last.
    double duration() const { return time.empty() ? 0.0 : time.back(); }
    const Eigen::Vector3d &moments() const { return I; }

    // The body at time t (held at the ends outside 0…duration): the orientation by spherical
    // linear interpolation between the two samples around t, which turns at the constant rate
    // that joins them (the midpoint rule's own assumption), and ω linearly.
    void at(double t, Eigen::Matrix3d &R, Eigen::Vector3d &w) const;

    // The fitted free motion from the same start, at the replay's times.
    const ExactMotion &fitted() const { return free; }

private:
    std::vector<double> time;
    std::vector<Eigen::Quaterniond> turn;
    std::vector<Eigen::Vector3d> omega;
    Eigen::Vector3d I = Eigen::Vector3d::Ones();
    ExactMotion free;
};

} // namespace kvelta
