// SPDX-License-Identifier: GPL-3.0-or-later
// A measured toss replayed in the 3D view: the main window's face of ReplayController.
#include "mainwindow.h"

#include "replaycontroller.h"

void MainWindow::replayToss(const kvelta::GyroSeries &series, const kvelta::JointFit &fit, int toss)
{
    if (!replay) {
        replay = new ReplayController(this);
        connect(replay, &ReplayController::motionRestarted, this, &MainWindow::startNewRecord);
    }
    replay->start(series, fit, toss);
}

void MainWindow::stopReplay()
{
    if (replay) replay->stop();
}

bool MainWindow::isReplaying() const
{
    return replay && replay->active();
}

ReplayBar *MainWindow::replayBar() const
{
    return replay ? replay->bar() : nullptr;
}
