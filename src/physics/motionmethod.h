// SPDX-License-Identifier: GPL-3.0-or-later
// The ways the body's motion can be advanced (see motion.h), apart so that the window and the
// settings can name one without the model's header.
#pragma once

namespace kvelta {

// Classic is the program's explicit Euler and the default.
enum class MotionMethod { Classic, RungeKutta4, Midpoint, Exact };

// The settings file's word for a method ("Classic", "RK4", "Midpoint", "Exact") and back, in any
// case; an unknown word, or none, is the classic method.
const char *motionMethodName(MotionMethod m);
MotionMethod motionMethodFromName(const char *name);

} // namespace kvelta
