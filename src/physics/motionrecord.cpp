// SPDX-License-Identifier: GPL-3.0-or-later
#include "motionrecord.h"

#include <cmath>

#include "rigidbody.h"

namespace kvelta {

MotionRecord::MotionRecord(std::size_t capacity) : buf_(capacity ? capacity : 1) {}

void MotionRecord::panelUnits(double &wx, double &wy, double &wz, double speed)
{
    if (speed == 0) {
        wx = wy = wz = 0;
        return;
    }
    wx /= speed;
    wy /= speed;
    wz /= speed;
}

double MotionRecord::driftPpm(double value, double reference)
{
    if (reference == 0 || !std::isfinite(reference)) return 0;
    return (value - reference) / reference * 1e6;
}

void MotionRecord::restart(double Ix, double Iy, double Iz, double wx, double wy, double wz, double speed)
{
    panelUnits(wx, wy, wz, speed);
    refTwoE_ = twiceKineticEnergy(Ix, Iy, Iz, wx, wy, wz);
    refL2_ = angularMomentumSquared(Ix, Iy, Iz, wx, wy, wz);
    first_ = count_ = 0;
    time_ = 0;
    added_ = 0;
    ++generation_;
}

void MotionRecord::add(double dt, double Ix, double Iy, double Iz, double wx, double wy, double wz, double speed)
{
    panelUnits(wx, wy, wz, speed);
    time_ += dt;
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
    ++count_;
    ++added_;
    // Older than the window (by simulated time, which a new tick has just moved on).
    while (count_ > 0 && buf_[first_].t < time_ - kWindowSeconds) {
        first_ = (first_ + 1) % cap;
        --count_;
    }
}

} // namespace kvelta
