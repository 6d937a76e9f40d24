// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigidbody.h"

#include <algorithm>
#include <initializer_list>

#include <Eigen/Geometry>
#include <Eigen/LU>

namespace kvelta {

double eulerCoefficient(double a, double b, double I)
{
    if (!(I > 0)) return 0.0;
    const double k = (a - b) / I;
    return std::isfinite(k) ? k : 0.0;
}

EulerCoefficients eulerCoefficients(double Ix, double Iy, double Iz)
{
    return {eulerCoefficient(Iz, Iy, Ix), eulerCoefficient(Ix, Iz, Iy), eulerCoefficient(Iy, Ix, Iz)};
}

double smallestMoment(double Ix, double Iy, double Iz)
{
    const double m = (Iy > Ix) ? Ix : Iy;
    return (Iz > m) ? m : Iz;
}

bool momentsOfARealBody(double Ix, double Iy, double Iz)
{
    auto atMostSum = [](double a, double b, double c) { return a <= (b + c) * (1 + 1e-12); };
    return atMostSum(Ix, Iy, Iz) && atMostSum(Iy, Ix, Iz) && atMostSum(Iz, Ix, Iy);
}

double ellipsoidScale(double I, double Imin, double Ix, double Iy, double Iz)
{
    double m = Imin;
    if (!(m > 0)) {
        m = 0;
        for (double v : {Ix, Iy, Iz})
            if (v > 0 && (m == 0 || v < m)) m = v;
    }
    if (!(m > 0) || !(I > 0)) return 1.0;
    const double s = std::sqrt(m / I);
    return std::isfinite(s) ? s : 1.0;
}

SubStep subStep(double timeStep, int iterPerFrame)
{
    const double dt = timeStep / iterPerFrame;
    return {dt, dt * kDegreesPerRadian};
}

bool orthonormalise(Eigen::Matrix3d &R)
{
    if (!R.allFinite()) {
        R.setIdentity();
        return false;
    }
    // Newton–Schulz, X ← X·(3 − XᵀX)/2, converges to the nearest rotation (the orthogonal polar
    // factor) quadratically when X is already close to one.
    double worst = 1;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const Eigen::Matrix3d XtX = R.transpose() * R;
        worst = (XtX - Eigen::Matrix3d::Identity()).cwiseAbs().maxCoeff();
        if (worst > 0.1 || worst < 1e-15) break; // too far for the iteration, or there
        R = R * (3 * Eigen::Matrix3d::Identity() - XtX) / 2;
    }
    if (worst < 1e-12 && R.determinant() > 0) return true;
    // Columns x, y by Gram–Schmidt; z = x × y keeps the frame right-handed.
    Eigen::Vector3d x = R.col(0), y = R.col(1);
    const double xl = x.norm();
    if (!(xl > 0)) {
        R.setIdentity();
        return false;
    }
    x /= xl;
    y -= x.dot(y) * x;
    const double yl = y.norm();
    if (!(yl > 1e-12 * xl)) {
        R.setIdentity();
        return false;
    }
    y /= yl;
    R.col(0) = x;
    R.col(1) = y;
    R.col(2) = x.cross(y);
    return true;
}

void orthonormalizeAxes(double m[16])
{
    Eigen::Map<Eigen::Matrix3d, 0, Eigen::OuterStride<4>> axes(m);
    if (!axes.allFinite()) return;
    Eigen::Matrix3d R = axes;
    if (orthonormalise(R)) axes = R;
}

Eigen::Vector3d rescaledForSpeed(const Eigen::Vector3d &current, double oldSpeed, double newSpeed,
                                 const Eigen::Vector3d &panel)
{
    // Multiplied first, then divided, as the panel always did (0.1 × 3 / 3 is not 0.1).
    if (oldSpeed != 0) return current * newSpeed / oldSpeed;
    return viewUnits(panel, newSpeed);
}

double smoothedTimeStep(double previous, int n, double periodSeconds)
{
    if (n <= 0) return previous;
    // Written as (3·previous + measured) / 4 for the weight of a quarter, in this order, so that
    // the step comes out exactly as it always has.
    constexpr double keep = (1 - kTimeStepSmoothing) / kTimeStepSmoothing;
    return (keep * previous + periodSeconds / n) * kTimeStepSmoothing;
}

double twiceKineticEnergy(double Ix, double Iy, double Iz, double wx, double wy, double wz)
{
    return Ix * wx * wx + Iy * wy * wy + Iz * wz * wz;
}

double angularMomentumSquared(double Ix, double Iy, double Iz, double wx, double wy, double wz)
{
    const double lx = Ix * wx, ly = Iy * wy, lz = Iz * wz;
    return lx * lx + ly * ly + lz * lz;
}

double largestAngularSpeed(double Ix, double Iy, double Iz, double wx, double wy, double wz)
{
    const Eigen::Vector3d I(Ix, Iy, Iz), w(wx, wy, wz);
    const Eigen::Vector3d u = I.cwiseProduct(I).cwiseProduct(w).cwiseProduct(w); // L's squared components
    double largest = w.squaredNorm();
    if (!(I.array() > 0).all()) return std::sqrt(largest);
    const double L2 = u.sum(), twoE = u.cwiseQuotient(I).sum();
    // Rounding may put an end a hair below zero in one component.
    const double slack = 1e-12 * L2;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            // The end where the third component is zero; equal moments leave |ω| the same along it.
            if (I[i] == I[j]) continue;
            const double ui = (twoE - L2 / I[j]) / (1 / I[i] - 1 / I[j]), uj = L2 - ui;
            if (!(ui >= -slack && uj >= -slack)) continue;
            largest = std::max(largest, std::max(ui, 0.0) / (I[i] * I[i]) + std::max(uj, 0.0) / (I[j] * I[j]));
        }
    return std::sqrt(largest);
}

} // namespace kvelta
