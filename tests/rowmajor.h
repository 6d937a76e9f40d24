// SPDX-License-Identifier: GPL-3.0-or-later
// The older checks keep their rotations as row-major arrays R[3·row + column] and their vectors
// as double[3]; these turn them into the Eigen types the physics takes and back.
#pragma once

#include <Eigen/Core>

#include "exactmotion.h"

namespace rowmajor {

using Rows = Eigen::Matrix<double, 3, 3, Eigen::RowMajor>;

inline Eigen::Matrix3d matrix(const double R[9])
{
    return Eigen::Map<const Rows>(R);
}

inline Eigen::Vector3d vec(const double v[3])
{
    return Eigen::Map<const Eigen::Vector3d>(v);
}

// ExactMotion::at into arrays.
inline void at(const kvelta::ExactMotion &motion, double t, double w[3], double R[9])
{
    Eigen::Vector3d wv;
    Eigen::Matrix3d Rm;
    motion.at(t, wv, Rm);
    Eigen::Vector3d::Map(w) = wv;
    Rows::Map(R) = Rm;
}

} // namespace rowmajor
