// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigidbody.h"

#include <initializer_list>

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

AngularVelocity rescaledForSpeed(const AngularVelocity &current, double oldSpeed, double newSpeed,
                                 const AngularVelocity &panel)
{
    if (oldSpeed != 0)
        return {current.x * newSpeed / oldSpeed, current.y * newSpeed / oldSpeed, current.z * newSpeed / oldSpeed};
    return {panel.x * newSpeed, panel.y * newSpeed, panel.z * newSpeed};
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

} // namespace kvelta
