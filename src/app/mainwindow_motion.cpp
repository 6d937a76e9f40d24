// SPDX-License-Identifier: GPL-3.0-or-later
// The Simulation menu: the classic explicit Euler or the exact motion in closed form, and the
// exact motion drawn as a ghost beside the classic one. The exact motion takes a new start
// wherever the classic one does: Start, a moment or ω from the panel, a preset, a new speed.
#include "mainwindow.h"

#include <QAction>
#include <QLabel>

#include "exactmotion.h"
#include "glwidget.h"
#include "ui_mainwindow.h"

void MainWindow::on_actionMotionExact_toggled(bool on)
{
    if (!glWidget || on == exactMotion) return;
    exactMotion = on;
    glWidget->exactMotion = on;
    // From the body as it is now, whichever way: the orientation goes on without a jump.
    restartExactMotion();
    glWidget->updateGL();
    SaveSettings();
}

void MainWindow::on_actionExactGhost_toggled(bool on)
{
    if (!glWidget) return;
    glWidget->showGhost = on;
    glWidget->updateGL();
}

void MainWindow::restartExactMotion()
{
    if (!glWidget) return;
    glWidget->restartExactMotion();
    showExactProblem();
}

// In Exact mode a body the closed form cannot take holds still: the status bar says why, and
// the message goes again once the motion can be had.
void MainWindow::showExactProblem()
{
    if (!messageLabel) return;
    const kvelta::ExactMotion::Problem problem = glWidget->exactState().problem();
    QString text;
    if (exactMotion && problem == kvelta::ExactMotion::Problem::MomentNotPositive)
        text = tr("Exact motion: every moment of inertia must be positive; the body holds still.");
    else if (exactMotion && problem == kvelta::ExactMotion::Problem::NotFinite)
        text = tr("Exact motion: the angular velocity is too large; the body holds still.");
    if (!text.isEmpty())
        messageLabel->setText(QLatin1String("<small>") + text + QLatin1String("</small>"));
    else if (messageLabel->text() == shownExactProblem)
        messageLabel->clear();
    shownExactProblem = text.isEmpty() ? QString() : messageLabel->text();
}
