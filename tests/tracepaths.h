// SPDX-License-Identifier: GPL-3.0-or-later
// Trace paths as a long run of the program records them, made without running the view: the flip
// preset (moments 1, 2, 3, ω = (0.01, 5, 0.01)), Euler's equations and the orientation
// dR/dt = R [ω]× integrated with classical Runge-Kutta, one recorded point per frame of 5 ms.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace tracepaths {

struct Flip {
    std::array<std::vector<double>, 3> axes; // xyz triples: each body axis in the lab frame
    double R[9];                             // the orientation after the last point, row-major
};

// Each point is what the view records for that axis: the negated column of the orientation.
inline Flip flip(int points, int stepsPerPoint = 10)
{
    const double I[3] = {1, 2, 3};
    double w[3] = {0.01, 5, 0.01};
    Flip out{{}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    double *R = out.R;
    auto deriv = [&](const double *ww, const double *RR, double *dw, double *dR) {
        dw[0] = (I[1] - I[2]) / I[0] * ww[1] * ww[2];
        dw[1] = (I[2] - I[0]) / I[1] * ww[2] * ww[0];
        dw[2] = (I[0] - I[1]) / I[2] * ww[0] * ww[1];
        // R [ω]×, with [ω]× the cross-product matrix.
        const double W[9] = {0, -ww[2], ww[1], ww[2], 0, -ww[0], -ww[1], ww[0], 0};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += RR[3 * r + k] * W[3 * k + c];
                dR[3 * r + c] = s;
            }
    };
    const double h = 0.005 / stepsPerPoint;
    for (auto &a : out.axes) a.reserve(3 * std::size_t(points));
    for (int k = 0; k < points; ++k) {
        for (int s = 0; s < stepsPerPoint; ++s) {
            double k1w[3], k1R[9], k2w[3], k2R[9], k3w[3], k3R[9], k4w[3], k4R[9], tw[3], tR[9];
            deriv(w, R, k1w, k1R);
            for (int i = 0; i < 3; ++i) tw[i] = w[i] + 0.5 * h * k1w[i];
            for (int i = 0; i < 9; ++i) tR[i] = R[i] + 0.5 * h * k1R[i];
            deriv(tw, tR, k2w, k2R);
            for (int i = 0; i < 3; ++i) tw[i] = w[i] + 0.5 * h * k2w[i];
            for (int i = 0; i < 9; ++i) tR[i] = R[i] + 0.5 * h * k2R[i];
            deriv(tw, tR, k3w, k3R);
            for (int i = 0; i < 3; ++i) tw[i] = w[i] + h * k3w[i];
            for (int i = 0; i < 9; ++i) tR[i] = R[i] + h * k3R[i];
            deriv(tw, tR, k4w, k4R);
            for (int i = 0; i < 3; ++i) w[i] += h / 6 * (k1w[i] + 2 * k2w[i] + 2 * k3w[i] + k4w[i]);
            for (int i = 0; i < 9; ++i) R[i] += h / 6 * (k1R[i] + 2 * k2R[i] + 2 * k3R[i] + k4R[i]);
        }
        // Back onto the rotations (Gram-Schmidt on the columns), as the drift would otherwise grow.
        for (int c = 0; c < 3; ++c) {
            for (int p = 0; p < c; ++p) {
                double d = 0;
                for (int r = 0; r < 3; ++r) d += R[3 * r + c] * R[3 * r + p];
                for (int r = 0; r < 3; ++r) R[3 * r + c] -= d * R[3 * r + p];
            }
            const double n = std::sqrt(R[c] * R[c] + R[3 + c] * R[3 + c] + R[6 + c] * R[6 + c]);
            for (int r = 0; r < 3; ++r) R[3 * r + c] /= n;
        }
        for (int a = 0; a < 3; ++a)
            for (int r = 0; r < 3; ++r) out.axes[a].push_back(-R[3 * r + a]);
    }
    return out;
}

} // namespace tracepaths
