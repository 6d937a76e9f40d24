// SPDX-License-Identifier: GPL-3.0-or-later
#include "measuredmotion.h"

#include <algorithm>
#include <utility>

namespace kvelta {

using Eigen::Matrix3d;
using Eigen::Quaterniond;
using Eigen::Vector3d;

// Turns one fitted toss of a gyroscope series into a table of times, orientations and body-frame
// rates, and answers queries between its entries. fromToss cuts out the window, fills in saturated
// readings, integrates the orientation and changes to the principal frame; the constructor then
// builds the free motion from the first orientation, and at() only reads the finished table.
MeasuredMotion::MeasuredMotion(std::vector<double> times, std::vector<Quaterniond> orientations,
                               std::vector<Vector3d> omegas, const Vector3d &moments, const Vector3d &w0)
    : time(std::move(times)), turn(std::move(orientations)), omega(std::move(omegas)), I(moments)
{
    // Lists of unequal length are cut to the shortest, so one index is good for all three.
    const std::size_t n = std::min({time.size(), turn.size(), omega.size()});
    time.resize(n);
    turn.resize(n);
    omega.resize(n);
    // front() below needs at least one sample.
    if (n == 0) return;
    free = ExactMotion(I(0), I(1), I(2), w0, turn.front().toRotationMatrix());
}

MeasuredMotion MeasuredMotion::fromToss(const GyroSeries &series, const JointFit &fit, std::size_t toss,
                                        double clipLimit)
{
    if (toss >= fit.tosses.size()) return {};
    const Toss &window = fit.tosses[toss].toss;
    // A window must hold at least two samples, first and last included.
    if (window.last >= series.size() || window.last <= window.first) return {};
    const Matrix3d P = principalToSensor(fit.rotation);
    const Quaterniond p(P), pInverse = p.conjugate();
    const Vector3d &bias = fit.bias;
    const Vector3d w0Body = P.transpose() * fit.tosses[toss].w0;
    const double t0 = series.t[window.first];

    // The window's samples; a saturated one (a component at the sensor's limit, left out of the
    // fit) is no measurement of ω, and the fitted free motion's ω stands in for it, as the
    // sensor would have read it.
    GyroSeries flight;
    flight.reserve(window.last - window.first + 1);
    const ExactMotion model(fit.moments(0), fit.moments(1), fit.moments(2), w0Body, Matrix3d::Identity());
    for (std::size_t i = window.first; i <= window.last; ++i) {
        Vector3d w(series.wx[i], series.wy[i], series.wz[i]);
        // Without a valid model the clipped reading stays as measured.
        if (w.cwiseAbs().maxCoeff() >= clipLimit && model.valid()) {
            Vector3d wb;
            Matrix3d R;
            model.at(series.t[i] - t0, wb, R);
            // The bias goes on here because the integration and the ω conversion below both take
            // it off again.
            w = P * wb + bias;
        }
        // Times count from the window's start, so the first is 0 and duration() can return the
        // last one.
        flight.append(series.t[i] - t0, w.x(), w.y(), w.z());
    }
    const std::vector<Matrix3d> sensor = integrateOrientation(flight, 0, flight.size() - 1, bias);

    std::vector<double> times;
    std::vector<Quaterniond> orientations;
    std::vector<Vector3d> omegas;
    times.reserve(sensor.size());
    orientations.reserve(sensor.size());
    omegas.reserve(sensor.size());
    for (std::size_t k = 0; k < sensor.size(); ++k) {
        times.push_back(flight.t[k]);
        // PᵀQP in quaternions; normalising removes the rounding of the two products.
        orientations.push_back((pInverse * Quaterniond(sensor[k]) * p).normalized());
        omegas.push_back(P.transpose() * (Vector3d(flight.wx[k], flight.wy[k], flight.wz[k]) - bias));
    }
    return MeasuredMotion(std::move(times), std::move(orientations), std::move(omegas), fit.moments, w0Body);
}

void MeasuredMotion::at(double t, Matrix3d &R, Vector3d &w) const
{
    if (time.empty()) {
        R.setIdentity();
        w.setZero();
        return;
    }
    if (!(t > time.front())) { // NaN too
        R = turn.front().toRotationMatrix();
        w = omega.front();
        return;
    }
    if (t >= time.back()) {
        R = turn.back().toRotationMatrix();
        w = omega.back();
        return;
    }
    // The sample at or before t and the one after it.
    const std::size_t j = std::size_t(std::upper_bound(time.begin(), time.end(), t) - time.begin());
    // The end checks leave front < t < back, so j is at least 1 and within the table, and time[j]
    // > t ≥ time[i] keeps the divisor positive. With times 0, 0.01, 0.02 and t = 0.0125, j = 2, i
    // = 1 and s = 0.25.
    const std::size_t i = j - 1;
    const double s = (t - time[i]) / (time[j] - time[i]);
    // Eigen's slerp takes the shorter arc, so neighbouring quaternions of opposite sign do no
    // harm.
    R = turn[i].slerp(s, turn[j]).toRotationMatrix();
    w = (1 - s) * omega[i] + s * omega[j];
}

} // namespace kvelta
