// SPDX-License-Identifier: GPL-3.0-or-later
// The Simulation menu: the classic explicit Euler, classical Runge–Kutta 4, the implicit midpoint
// rule or the exact motion in closed form, and the exact motion drawn as a ghost beside the
// others. The exact motion takes a new start wherever the motion does: Start, a moment or ω from
// the panel, a preset, a new speed; choosing a method does not start it anew.
#include "mainwindow.h"

#include <QAction>
#include <QLabel>

#include "exactmotion.h"
#include "glwidget.h"
#include "motion.h"
#include "ui_mainwindow.h"

void MainWindow::on_actionMotionClassic_toggled(bool on)
{
    if (on) chooseMotionMethod(kvelta::MotionMethod::Classic);
}

void MainWindow::on_actionMotionRK4_toggled(bool on)
{
    if (on) chooseMotionMethod(kvelta::MotionMethod::RungeKutta4);
}

void MainWindow::on_actionMotionMidpoint_toggled(bool on)
{
    if (on) chooseMotionMethod(kvelta::MotionMethod::Midpoint);
}

void MainWindow::on_actionMotionExact_toggled(bool on)
{
    if (on) chooseMotionMethod(kvelta::MotionMethod::Exact);
}

// Exact puts the body where the exact motion from the last start has it now, the true motion of
// what the panel started; the others go on from the body as it is, without a jump.
void MainWindow::chooseMotionMethod(kvelta::MotionMethod method)
{
    if (!glWidget || method == motionMethod) return;
    motionMethod = method;
    exactMotion = method == kvelta::MotionMethod::Exact;
    glWidget->motion().setMethod(method);
    showExactProblem();
    glWidget->updateGL();
    SaveSettings();
}

// The menu and the view after the method was read from the settings file.
void MainWindow::showMotionMethod()
{
    QAction *const actions[] = {ui->actionMotionClassic, ui->actionMotionRK4, ui->actionMotionMidpoint,
                                ui->actionMotionExact};
    actions[int(motionMethod)]->setChecked(true);
    glWidget->motion().setMethod(motionMethod);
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
