// SPDX-License-Identifier: GPL-3.0-or-later
#include "motionrecord.h"

#include <cmath>

#include "motion.h"
#include "rigidbody.h"

namespace kvelta {

MotionRecord::MotionRecord(std::size_t capacity) : buf_(capacity ? capacity : 1) {}

double MotionRecord::driftPpm(double value, double reference)
{
    if (reference == 0 || !std::isfinite(reference)) return 0;
    return (value - reference) / reference * 1e6;
}

void MotionRecord::restart(double Ix, double Iy, double Iz, double viewWx, double viewWy, double viewWz, double speed)
{
    const Eigen::Vector3d w = panelUnits({viewWx, viewWy, viewWz}, speed);
    const double wx = w.x(), wy = w.y(), wz = w.z();
    refTwoE_ = twiceKineticEnergy(Ix, Iy, Iz, wx, wy, wz);
    refL2_ = angularMomentumSquared(Ix, Iy, Iz, wx, wy, wz);
    first_ = count_ = 0;
    time_ = 0;
    added_ = 0;
    backward_ = speed < 0;
    ++generation_;
}

void MotionRecord::add(double dt, double Ix, double Iy, double Iz, double viewWx, double viewWy, double viewWz,
                       double speed, double apart)
{
    const Eigen::Vector3d w = panelUnits({viewWx, viewWy, viewWz}, speed);
    const double wx = w.x(), wy = w.y(), wz = w.z();
    // The view runs the panel's motion speed times as fast as the clock (backwards for a
    // negative speed): dt of the clock is dt × speed of the panel's time.
    const double step = dt * speed;
    time_ += step;
    if (step != 0) backward_ = step < 0;
    const std::size_t cap = buf_.size();
    if (count_ == cap) { // full: the oldest makes room
        first_ = (first_ + 1) % cap;
        --count_;
    }
    MotionSample &s = buf_[(first_ + count_) % cap];
    s.t = time_;
    s.wx = wx;
    s.wy = wy;
    s.wz = wz;
    s.twoE = twiceKineticEnergy(Ix, Iy, Iz, wx, wy, wz);
    s.L2 = angularMomentumSquared(Ix, Iy, Iz, wx, wy, wz);
    s.apart = apart;
    ++count_;
    ++added_;
    // Farther than the window from now in the panel's time, which a new tick has just moved on
    // (either way: the oldest samples go first).
    while (count_ > 0 && std::fabs(buf_[first_].t - time_) > kWindowSeconds) {
        first_ = (first_ + 1) % cap;
        --count_;
    }
}

void MotionRecord::restart(const Motion &m)
{
    restart(m.Ix, m.Iy, m.Iz, m.omega[0], m.omega[1], m.omega[2], m.speed);
}

void MotionRecord::add(double dt, const Motion &m)
{
    add(dt, m.Ix, m.Iy, m.Iz, m.omega[0], m.omega[1], m.omega[2], m.speed, m.exactApart);
}

} // namespace kvelta
