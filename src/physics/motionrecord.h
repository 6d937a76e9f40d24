// SPDX-License-Identifier: GPL-3.0-or-later
// The recent history of the motion for the live plot, without Qt: the angular velocity in the
// panel's units and the two invariants, one sample per tick, over the last minute of the
// panel's motion. The view runs that motion Speed times as fast as the clock, so its time is
// the clock's times Speed (running backwards for a negative Speed). Storage is allocated once,
// so recording never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvelta {

class Motion;

struct MotionSample {
    double t;          // seconds of the panel's motion since it was last started (negative backwards)
    double wx, wy, wz; // angular velocity in the panel's units (the view's omega / speed)
    double twoE;       // 2E = Σ I ω², from the same ω
    double L2;         // |L|² = Σ (I ω)²
    double apart;      // degrees between the body drawn and the exact motion from the same start
};

class MotionRecord
{
public:
    static constexpr double kWindowSeconds = 60.0;
    // A minute at 250 ticks a second with room to spare; beyond it the oldest samples go
    // even when younger than a minute, so memory stays bounded whatever the tick length.
    static constexpr std::size_t kDefaultCapacity = 20000;

    explicit MotionRecord(std::size_t capacity = kDefaultCapacity);

    // A new motion: time 0, no samples, and the invariants of this state as the reference of
    // the drift. ω is in the view's units; speed converts it to the panel's (0 counts as rest).
    void restart(double Ix, double Iy, double Iz, double wx, double wy, double wz, double speed);

    // The state at the end of a tick of dt seconds of the clock, at the given speed; apart: the
    // angle in degrees between the body's orientation and the exact motion's (0 when the body
    // follows it).
    void add(double dt, double Ix, double Iy, double Iz, double wx, double wy, double wz, double speed,
             double apart = 0);

    // The same from the model of the motion: its moments, ω, speed and distance from the ghost.
    void restart(const Motion &m);
    void add(double dt, const Motion &m);

    std::size_t size() const { return count_; }
    std::size_t capacity() const { return buf_.size(); }
    const MotionSample &at(std::size_t i) const { return buf_[(first_ + i) % buf_.size()]; } // 0 = oldest
    double time() const { return time_; }
    // Samples added since the last restart, including those dropped since.
    std::uint64_t added() const { return added_; }
    // Counts restarts, so that a viewer can tell a new motion from a continued one.
    std::uint64_t generation() const { return generation_; }
    // The panel's motion went backwards in the last tick that moved it (a negative speed).
    bool runsBackward() const { return backward_; }

    double referenceTwoE() const { return refTwoE_; }
    double referenceL2() const { return refL2_; }
    // Relative change since the restart in parts per million; 0 when the reference is 0.
    double energyDriftPpm(const MotionSample &s) const { return driftPpm(s.twoE, refTwoE_); }
    double momentumDriftPpm(const MotionSample &s) const { return driftPpm(s.L2, refL2_); }
    static double driftPpm(double value, double reference);

private:
    std::vector<MotionSample> buf_;
    std::size_t first_ = 0, count_ = 0;
    double time_ = 0;
    double refTwoE_ = 0, refL2_ = 0;
    std::uint64_t added_ = 0, generation_ = 0;
    bool backward_ = false;
};

} // namespace kvelta
