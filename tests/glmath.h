// SPDX-License-Identifier: GPL-3.0-or-later
// Double-precision 4x4 matrices in the GL's column-major layout, to check the view's
// matrices against an independent computation.
#pragma once

#include <array>
#include <cmath>

namespace glmath {

using Mat = std::array<double, 16>;

// Starts from an all-zero array and sets the diagonal, where the column-major index col * 4 + row
// gives 0, 5, 10 and 15.
inline Mat identity()
{
    Mat m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// The matrix of glRotated(deg, x, y, z).
inline Mat rotation(double deg, double x, double y, double z)
{
    // The axis may have any length except zero, which would divide by zero and fill the matrix
    // with NaN.
    const double len = std::sqrt(x * x + y * y + z * z);
    x /= len;
    y /= len;
    z /= len;
    const double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
    Mat m = identity();
    // Index 4 is row 0 of column 1. For 90 degrees about z, m[1] is 1 and m[4] is -1, so the x
    // axis turns onto the y axis.
    m[0] = x * x * t + c;
    m[4] = x * y * t - z * s;
    m[8] = x * z * t + y * s;
    m[1] = y * x * t + z * s;
    m[5] = y * y * t + c;
    m[9] = y * z * t - x * s;
    m[2] = x * z * t - y * s;
    m[6] = y * z * t + x * s;
    m[10] = z * z * t + c;
    return m;
}

// The product a * b: applied to a column vector, b acts first and a second, so swapping the
// arguments changes the result.
inline Mat mul(const Mat &a, const Mat &b)
{
    Mat r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    return r;
}

inline Mat fromArray(const double *p)
{
    Mat m;
    for (int i = 0; i < 16; ++i) m[i] = p[i];
    return m;
}

inline void toArray(const Mat &m, double *p)
{
    for (int i = 0; i < 16; ++i) p[i] = m[i];
}

inline double maxDiff(const Mat &a, const double *b)
{
    double d = 0;
    for (int i = 0; i < 16; ++i) d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

} // namespace glmath
