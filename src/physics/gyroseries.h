// SPDX-License-Identifier: GPL-3.0-or-later
// A gyroscope recording as the tosses are found and fitted in: sample times and the angular
// velocity along the sensor's x, y, z. Plain arrays, no Qt: the readers in src/io fill it.
#pragma once

#include <cstddef>
#include <vector>

namespace kvelta {

struct GyroSeries {
    std::vector<double> t;          // seconds, strictly increasing
    std::vector<double> wx, wy, wz; // rad/s, sensor frame

    std::size_t size() const { return t.size(); }
    void reserve(std::size_t n)
    {
        t.reserve(n);
        wx.reserve(n);
        wy.reserve(n);
        wz.reserve(n);
    }
    void append(double time, double x, double y, double z)
    {
        t.push_back(time);
        wx.push_back(x);
        wy.push_back(y);
        wz.push_back(z);
    }
};

} // namespace kvelta
