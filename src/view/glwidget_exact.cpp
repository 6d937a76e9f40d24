// SPDX-License-Identifier: GPL-3.0-or-later
// The exact motion in the view: the closed form that Exact mode shows, and beside the classic
// method the ghost that runs from the same start, with the angle between the two.
#include "glwidget.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

} // namespace

void GLWidget::restartExactMotion()
{
    double R[9];
    kvelta::rotationFromBodyMatrix(bodyMatrix, R);
    const double w[3] = {omegaX, omegaY, omegaZ};
    exact = kvelta::ExactMotion(Ix, Iy, Iz, w, R);
    exactTime = 0;
    double w0[3], R0[9];
    exact.at(0, w0, R0);
    kvelta::bodyMatrixFromRotation(R0, ghostMatrix);
    exactApart = exact.valid() ? 0.0 : std::numeric_limits<double>::quiet_NaN();
}

// Exact mode: the body where the closed form has it. Without a motion the closed form can give
// (a moment that is not positive) the body holds still where it is, ω left as it was.
void GLWidget::advanceExactMotion()
{
    if (!exact.valid()) {
        exactApart = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double w[3], R[9];
    exact.at(exactTime, w, R);
    omegaX = w[0];
    omegaY = w[1];
    omegaZ = w[2];
    kvelta::bodyMatrixFromRotation(R, bodyMatrix);
    for (int i = 0; i < 16; ++i) ghostMatrix[i] = bodyMatrix[i];
    exactApart = 0;
}

// After the classic sub-steps: where the exact motion from the same start has the body now.
void GLWidget::followExactMotion()
{
    if (!exact.valid()) {
        exactApart = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double w[3], R[9], body[9];
    exact.at(exactTime, w, R);
    kvelta::bodyMatrixFromRotation(R, ghostMatrix);
    kvelta::rotationFromBodyMatrix(bodyMatrix, body);
    // The classic body matrix passes through single precision at every sub-step and is only
    // near a rotation: the angle is the one of the nearest rotation.
    kvelta::orthonormalise(body);
    exactApart = kvelta::rotationAngleBetween(body, R) * kDegrees;
}
