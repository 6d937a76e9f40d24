// SPDX-License-Identifier: GPL-3.0-or-later
#include "about.h"
#include "ui_about.h"

#include <QGridLayout>
#include <QLabel>

#include "kvelta_version.h"

about::about(QWidget *parent) : QDialog(parent), ui(new Ui_about)
{
    ui->setupUi(this);
    // The version number is the same in every language, so it stays out of the catalogue.
    setWindowTitle(tr("version: ") + QLatin1String(KVELTA_VERSION));
    // Below the help text: the Simulation menu and the traces, then the licence.
    QLabel *simulation = new QLabel(
        tr("Simulation menu: Classic integrates Euler's equations with explicit Euler sub-steps "
           "(Iterations/frame a tick); Runge–Kutta 4 takes the same sub-steps with the classical fourth-order "
           "method; Implicit midpoint keeps the energy and the angular momentum to rounding error; Exact turns "
           "the body along the closed-form solution of the motion started from the panel. The exact motion from "
           "the same start can be shown as a ghost, and the plot adds how far the body is off it. Each trace "
           "follows the negative end of its axis."),
        this);
    simulation->setObjectName(QStringLiteral("simulationHelp"));
    simulation->setWordWrap(true);
    simulation->setFocusPolicy(Qt::NoFocus);
    ui->gridLayout->addWidget(simulation, 1, 0);
    QLabel *licence = new QLabel(
        tr("Licence: GNU General Public License, version 3 or later") + QLatin1String(" (GPL-3.0-or-later)"), this);
    licence->setObjectName(QStringLiteral("licence"));
    licence->setWordWrap(true);
    licence->setFocusPolicy(Qt::NoFocus);
    ui->gridLayout->addWidget(licence, 2, 0);
}

about::~about()
{
    delete ui;
}
