// SPDX-License-Identifier: GPL-3.0-or-later
// The exact motion in the view: the model keeps it (kvelta::Motion), the view restarts it wherever
// the motion takes a new start.
#include "glwidget.h"

void GLWidget::restartExactMotion()
{
    model.restartExact();
}
