// SPDX-License-Identifier: GPL-3.0-or-later
#include "replaycontroller.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "glwidget.h"
#include "mainwindow.h"
#include "measuredmotion.h"
#include "motion.h"
#include "replaybar.h"
#include "tosses.h"
#include "ui_mainwindow.h"

namespace {
// How often the bar follows a playing replay: the slider need not move with every tick.
const int kBarMs = 40;
} // namespace

// The timer belongs to this object and is only set up here: start sets it going and stop halts it.
ReplayController::ReplayController(MainWindow *w) : QObject(w), window(w), follow(new QTimer(this))
{
    follow->setInterval(kBarMs);
    connect(follow, &QTimer::timeout, this, &ReplayController::showTime);
}

ReplayController::~ReplayController() = default;

GLWidget *ReplayController::view() const
{
    return window->glWidget;
}

// Both refusals come before anything is changed. The simulation's state is saved only when no
// replay is on; saving it again for a second toss would record the first replay's paused view and
// disabled controls as the simulation's, and stop would restore those.
bool ReplayController::start(const kvelta::GyroSeries &series, const kvelta::JointFit &fit, int toss)
{
    // Checked before the cast to an unsigned index, which would turn -1 into a huge number.
    if (toss < 0) return false;
    const kvelta::MeasuredMotion measured = kvelta::MeasuredMotion::fromToss(series, fit, std::size_t(toss));
    if (measured.empty()) return false;
    GLWidget *v = view();
    // Made once and then kept: stop only hides it, so the rate chosen on it carries over to the
    // next toss.
    if (!replayBar) {
        replayBar = new ReplayBar(window);
        // As tall as its controls: the view keeps the rest.
        replayBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        window->ui->verticalLayout_2->addWidget(replayBar);
        connect(replayBar, &ReplayBar::playPauseClicked, this, &ReplayController::togglePlay);
        connect(replayBar, &ReplayBar::seekRequested, this, &ReplayController::seek);
        connect(replayBar, &ReplayBar::rateChanged, this, &ReplayController::setRate);
        connect(replayBar, &ReplayBar::backClicked, this, &ReplayController::stop);
    }
    if (!on) {
        // Read before v->pause() below, so that stop knows whether to set the simulation going
        // again.
        viewWasRunning = v->timer->isActive();
        statusWasRunning = window->statusTimer->isActive();
        runState = v->runState;
        omegaAtStart = v->omegaAtStart;
        runText = window->ui->pushButton->text();
        runStyle = window->ui->pushButton->styleSheet();
        v->pause();
        // The status bar's once-a-second update goes on: it fits the tick's length to the
        // frames drawn, so that the replay keeps its pace (the panel's look is put back after).
        if (!statusWasRunning) window->statusTimer->start(1000);
        // What would change the body under the replay waits for the simulation.
        Ui_MainWindowClass *ui = window->ui;
        for (QWidget *w : QList<QWidget *>{ui->Ix, ui->Iy, ui->Iz, ui->WX, ui->WY, ui->WZ, ui->speed, ui->iterPerFrame,
                                           ui->Settings, ui->save, ui->delete_2, ui->pushButton})
            if (w->isEnabled()) {
                // Only what was enabled is disabled and noted, so that stop does not enable a
                // control that was already off before the replay.
                w->setEnabled(false);
                disabled << w;
            }
        // (A new mesh or texture makes a new view, whose motion knows nothing of the replay.)
        for (QAction *a : QList<QAction *>{ui->actionLoad_triangulated_OBJ, ui->actionLoad_texture,
                                           ui->actionLoad_settings_file, window->actionMomentsFromShape})
            if (a && a->isEnabled()) {
                a->setEnabled(false);
                disabledActions << a;
            }
        // A menu is a widget, not an action; it can share the list because that holds plain
        // QObjects.
        if (ui->menuSimulation->isEnabled()) {
            ui->menuSimulation->setEnabled(false);
            disabledActions << ui->menuSimulation;
        }
        // Connected only on entering the replay and disconnected in stop. A second connection from
        // a further toss would call togglePlay twice per key press, and the two calls would cancel
        // out.
        connect(v, &GLWidget::replayEnded, this, &ReplayController::ended);
        connect(v, &GLWidget::replayPlayPausePressed, this, &ReplayController::togglePlay);
        connect(v, &GLWidget::replayBodyTurnRefused, this, &ReplayController::sayBodyFollowsRecording);
    } else {
        v->pause();
    }
    on = true;
    v->runState = 0;
    // The rate shown on the bar is handed over at once, since the bar emits rateChanged only when
    // the choice changes.
    v->motion().startReplay(measured, replayBar->rate());
    // The ω arrow as long as L's at the toss's start, as at a simulation's start.
    v->omegaAtStart = v->motion().panelOmega().norm();
    v->showGhost = true;
    // Also puts the slider at 0 with its signals blocked, so no seek follows. The replay waits
    // there until Play.
    replayBar->setDuration(measured.duration());
    replayBar->showPlaying(false);
    replayBar->show();
    follow->start();
    emit motionRestarted();
    v->updateGL();
    return true;
}

// Puts back what start set aside, and does nothing when no replay is on, so it may be called at
// any time.
void ReplayController::stop()
{
    if (!on) return;
    // Cleared first: seek, setRate and showTime return early from here on.
    on = false;
    GLWidget *v = view();
    v->pause();
    disconnect(v, &GLWidget::replayEnded, this, &ReplayController::ended);
    disconnect(v, &GLWidget::replayPlayPausePressed, this, &ReplayController::togglePlay);
    disconnect(v, &GLWidget::replayBodyTurnRefused, this, &ReplayController::sayBodyFollowsRecording);
    v->motion().stopReplay();
    v->omegaAtStart = omegaAtStart;
    // Taken from the action's check mark, so the ghost's earlier state needs no saving.
    v->showGhost = window->ui->actionExactGhost->isChecked();
    v->runState = runState;
    window->ui->pushButton->setText(runText);
    window->ui->pushButton->setStyleSheet(runStyle);
    // The pointers turn null when a widget is deleted during the replay, and such entries are
    // skipped.
    for (const QPointer<QWidget> &w : disabled)
        if (w) w->setEnabled(true);
    disabled.clear();
    // Each entry is either an action or the menu, so one of the two casts gives null and the other
    // does the work.
    for (QObject *o : disabledActions) {
        if (auto *a = qobject_cast<QAction *>(o)) a->setEnabled(true);
        if (auto *w = qobject_cast<QWidget *>(o)) w->setEnabled(true);
    }
    disabledActions.clear();
    replayBar->hide();
    follow->stop();
    // Last of the restoring steps for the view: by now its motion has left the replay, and a
    // simulation that was paused stays so.
    if (viewWasRunning) v->animate();
    if (!statusWasRunning) window->statusTimer->stop();
    emit motionRestarted();
    v->updateGL();
}

void ReplayController::play()
{
    if (!on) return;
    kvelta::Motion &m = view()->motion();
    // Play at the end starts the toss again.
    if (m.replayTime() >= m.replay().duration()) {
        m.seek(0);
        emit motionRestarted();
    }
    view()->animate();
    replayBar->showPlaying(true);
}

void ReplayController::pause()
{
    if (!on) return;
    view()->pause();
    replayBar->showPlaying(false);
    showTime();
}

bool ReplayController::playing() const
{
    return on && view()->timer->isActive();
}

double ReplayController::remaining() const
{
    if (!on) return 0;
    const kvelta::Motion &m = view()->motion();
    return m.replay().duration() - m.replayTime();
}

double ReplayController::rate() const
{
    // Before the first replay there is no bar, and the answer is real time.
    return replayBar ? replayBar->rate() : 1.0;
}

void ReplayController::seek(double t)
{
    // The view's timer is left alone, so a playing replay goes on from t and a paused one stays
    // paused there.
    if (!on) return;
    view()->motion().seek(t);
    emit motionRestarted();
    view()->updateGL();
}

void ReplayController::togglePlay()
{
    playing() ? pause() : play();
}

void ReplayController::sayBodyFollowsRecording()
{
    window->messageLabel->setText(QLatin1String("<small>")
                                  + tr("During a replay the body follows the recording").toHtmlEscaped()
                                  + QLatin1String("</small>"));
}

void ReplayController::setRate(double r)
{
    if (!on) return;
    view()->motion().setReplayRate(r);
}

// The view reports the end itself; the bar, which follows only every kBarMs, is brought to the
// final time here.
void ReplayController::ended()
{
    replayBar->showPlaying(false);
    showTime();
}

void ReplayController::showTime()
{
    if (!on || !replayBar) return;
    // The view's timer can stop without pause() of this class being called. The button is then
    // corrected at the next tick of the follow timer.
    if (!playing() && replayBar->isVisible()) replayBar->showPlaying(false);
    replayBar->showTime(view()->motion().replayTime());
}
