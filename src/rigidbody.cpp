#include "rigidbody.h"

namespace kvelta {

double twiceKineticEnergy(double Ix, double Iy, double Iz, double wx, double wy, double wz)
{
    return Ix * wx * wx + Iy * wy * wy + Iz * wz * wz;
}

double angularMomentumSquared(double Ix, double Iy, double Iz, double wx, double wy, double wz)
{
    // Moments 1, 2, 3 with ω = (1, 1, 1) give 1 + 4 + 9 = 14.
    const double lx = Ix * wx, ly = Iy * wy, lz = Iz * wz;
    return lx * lx + ly * ly + lz * lz;
}

} // namespace kvelta
