// The physics of the torque-free rigid body, without Qt or GL: what the view integrates, what the
// panel loads and what the plot shows all come from here.
#pragma once

namespace kvelta {

// Twice the kinetic energy, 2E = Ix·ωx² + Iy·ωy² + Iz·ωz²; conserved by the exact motion.
double twiceKineticEnergy(double Ix, double Iy, double Iz, double wx, double wy, double wz);

// The squared length of the angular momentum, |L|² = (Ix·ωx)² + (Iy·ωy)² + (Iz·ωz)²; conserved too.
double angularMomentumSquared(double Ix, double Iy, double Iz, double wx, double wy, double wz);

} // namespace kvelta
