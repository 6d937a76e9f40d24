// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu: the live plot of the angular velocity and the invariants, and the L and ω
// arrows in the 3D view. The record of the motion is filled once per tick whether or not the
// plot is open, so opening it shows the last minute at once.
#include "mainwindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QScreen>

#include <cmath>

#include "exportcontroller.h"
#include "glwidget.h"
#include "motionrecord.h"
#include "phaseportrait.h"
#include "plotwindow.h"
#include "poinsotcontrols.h"
#include "ui_mainwindow.h"

void MainWindow::setupViewMenu()
{
    motionRecord = new kvelta::MotionRecord;

    menuView = new QMenu(ui->menuBar);
    menuView->setObjectName(QStringLiteral("menuView"));
    actionAngular_velocity_plot = new QAction(this);
    actionAngular_velocity_plot->setObjectName(QStringLiteral("actionAngular_velocity_plot"));
    actionAngular_velocity_plot->setCheckable(true);
    // Ctrl+G: no spin box or the preset selector's line edit claims it.
    actionAngular_velocity_plot->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    actionVectors = new QAction(this);
    actionVectors->setObjectName(QStringLiteral("actionVectors"));
    actionVectors->setCheckable(true);
    menuView->addAction(actionAngular_velocity_plot);
    menuView->addAction(actionVectors);
    ui->menuBar->insertMenu(ui->menuHelp->menuAction(), menuView);
    poinsotControls = new PoinsotControls(this, menuView);
    connect(poinsotControls, &PoinsotControls::omegaPicked, this, &MainWindow::takePickedOmega);
    retranslateViewMenu();

    connect(actionAngular_velocity_plot, &QAction::toggled, this, &MainWindow::showPlot);
    connect(actionVectors, &QAction::toggled, this, &MainWindow::showVectors);
    // A new motion from the panel starts a new record. The moments and Start go through
    // LoadValues; a changed angular velocity (typed, or from a preset) comes here, after the
    // panel's own handler has written it into the view.
    for (QDoubleSpinBox *box : {ui->WX, ui->WY, ui->WZ})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &MainWindow::restartRecord);
    connect(ui->speed, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &MainWindow::speedChangedForRecord);
}

void MainWindow::releaseViewExtras()
{
    // The view's ticks sample into the record, which goes now.
    if (glWidget) disconnect(glWidget, &GLWidget::ticked, this, nullptr);
    delete poinsotControls;
    poinsotControls = nullptr;
    delete plotWindow;
    plotWindow = nullptr;
    delete motionRecord;
    motionRecord = nullptr;
}

void MainWindow::retranslateViewMenu()
{
    menuView->setTitle(tr("&View"));
    actionAngular_velocity_plot->setText(tr("Angular velocity plot"));
    actionVectors->setText(tr("Angular momentum and velocity vectors"));
    if (poinsotControls) poinsotControls->retranslate();
}

// Called by LoadValues: the panel has just been copied into the view (which may be new).
void MainWindow::attachViewExtras()
{
    if (!motionRecord) return;
    GLWidget *view = glWidget;
    // Once per view (LoadValues runs often), and before the portrait's, so that the window's
    // sample of a tick comes first.
    connect(view, &GLWidget::ticked, this, &MainWindow::sampleTick, Qt::UniqueConnection);
    view->drawVectors = actionVectors->isChecked();
    if (poinsotControls) poinsotControls->attach();
    restartRecord();
}

void MainWindow::sampleTick()
{
    const GLWidget *v = glWidget;
    if (!motionRecord || !v) return;
    motionRecord->add(v->timeStep, v->motion());
}

kvelta::Vector3 MainWindow::panelOmega() const
{
    return {ui->WX->value(), ui->WY->value(), ui->WZ->value()};
}

void MainWindow::takePickedOmega(const kvelta::Vector3 &omega)
{
    GLWidget *v = glWidget;
    if (!v) return;
    // Into the panel as if typed: each box writes the view's ω and starts a new record.
    QDoubleSpinBox *boxes[3] = {ui->WX, ui->WY, ui->WZ};
    bool fits = true;
    for (int i = 0; i < 3; ++i) {
        fits = fits && omega[i] >= boxes[i]->minimum() && omega[i] <= boxes[i]->maximum();
        boxes[i]->setValue(omega[i]);
    }
    // The boxes keep six decimals; the view takes ω as computed, so that L points where it was
    // picked. Beyond the boxes' range the view keeps what they hold, as after typing.
    if (fits) v->motion().setPanelOmega(omega, v->speed);
    restartRecord();
    v->updateGL();
}

void MainWindow::restartRecord()
{
    if (!motionRecord || !glWidget) return;
    GLWidget *v = glWidget;
    startNewRecord();
    // The ω arrow has the length of L's at this start.
    v->omegaAtStart = v->motion().panelOmega().norm();
    if (poinsotControls) poinsotControls->restart();
}

void MainWindow::startNewRecord()
{
    if (!motionRecord || !glWidget) return;
    GLWidget *v = glWidget;
    motionRecord->restart(v->motion());
    recordSpeed = v->speed;
}

void MainWindow::speedChangedForRecord(double speed)
{
    // A new speed rescales the motion and leaves it as it is in the panel's units; only a
    // start from rest (or a stop to it) begins a new one.
    if ((speed == 0) != (recordSpeed == 0)) restartRecord();
    recordSpeed = speed;
}

void MainWindow::showPlot(bool on)
{
    if (on) {
        if (!plotWindow) {
            plotWindow = new PlotWindow(motionRecord, this);
            plotWindow->startFolder = homePath;
            plotWindow->askSaveFileName = [this](const QString &caption, const QString &dir, const QString &filter) {
                return exports->askCsvFile(plotWindow, caption, dir, filter);
            };
            connect(plotWindow, &PlotWindow::written, this, &MainWindow::sayWritten);
            // The window's shortcuts work from the plot's window as well: Ctrl+G closes it
            // again, Ctrl+Q ends the program, Ctrl+E exports the view.
            for (QAction *action : findChildren<QAction *>())
                if (!action->shortcut().isEmpty()) plotWindow->addAction(action);
            connect(plotWindow, &PlotWindow::closed, this, [this] { actionAngular_velocity_plot->setChecked(false); });
        }
        if (!plotWindow->isVisible()) {
            const QWidget *portrait = poinsotControls ? poinsotControls->portrait : nullptr;
            placeSideWindow(plotWindow, portrait && portrait->isVisible() ? portrait : nullptr);
        }
        plotWindow->show();
        plotWindow->raise();
    } else if (plotWindow && plotWindow->isVisible()) {
        plotWindow->hide();
    }
    if (actionAngular_velocity_plot->isChecked() != on) actionAngular_velocity_plot->setChecked(on);
}

void MainWindow::placeSideWindow(QWidget *side, const QWidget *other)
{
    QScreen *screen = this->screen();
    if (!screen) return;
    // The size it had when it was last placed, unless it has been resized since: a window
    // shrunk to fit over the view takes its full size again where there is room for it.
    const QSize placed = side->property("placedSize").toSize();
    const QSize wanted = side->property("wantedSize").toSize();
    const QSize size = placed.isValid() && side->size() == placed && wanted.isValid() ? wanted : side->size();
    // A side window that was never shown has no frame yet: it is taken to be as wide as the main
    // window's.
    const QRect frame = frameGeometry(), inner = geometry();
    const QSize decoration = frame.size() - inner.size();
    const QRect panelArea = ui->verticalLayout_3->geometry();
    const QRect panel(centralWidget()->mapToGlobal(panelArea.topLeft()), panelArea.size());
    const QRect view(glWidget->mapToGlobal(QPoint(0, 0)), glWidget->size());
    const QRect taken = other ? other->frameGeometry() : QRect();
    const QRect place =
        kvelta::plotWindowPlace(screen->availableGeometry(), frame, panel, view, size + decoration, taken);
    side->resize(place.size() - decoration);
    side->move(place.topLeft());
    side->setProperty("placedSize", side->size());
    side->setProperty("wantedSize", size);
}

void MainWindow::showVectors(bool on)
{
    glWidget->drawVectors = on;
    glWidget->updateGL();
}
