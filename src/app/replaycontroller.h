// SPDX-License-Identifier: GPL-3.0-or-later
// A measured toss replayed in the main window's 3D view: the view's motion plays the measurement
// (kvelta::Motion::startReplay) with the fitted free motion as the ghost, the replay bar under the
// view drives it, and the simulation comes back as it was. The panel, the preset and file
// commands that would change the body and the Simulation menu wait meanwhile (disabled).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class GLWidget;
class MainWindow;
class QTimer;
class QWidget;
class ReplayBar;
namespace kvelta {
struct GyroSeries;
struct JointFit;
class MeasuredMotion;
} // namespace kvelta

class ReplayController : public QObject
{
    Q_OBJECT

public:
    explicit ReplayController(MainWindow *window);
    ~ReplayController() override;

    // Starts toss number `toss` of the fit (false, and nothing changes, for a toss not there),
    // paused at its start with the bar shown; replaying another toss keeps the simulation set
    // aside the first time.
    bool start(const kvelta::GyroSeries &series, const kvelta::JointFit &fit, int toss);
    void stop();
    bool active() const { return on; }
    ReplayBar *bar() const { return replayBar; }

    void play();
    void pause();
    bool playing() const;
    // Seconds of the toss left from where the replay stands.
    double remaining() const;
    // The toss's seconds per simulated second chosen on the bar.
    double rate() const;

signals:
    // The body's motion has started afresh: a replay started or jumped (the slider, Play from the
    // end) or gave way to the simulation. The window's plot starts a new record.
    void motionRestarted();

private:
    void togglePlay();
    void sayBodyFollowsRecording();
    void seek(double t);
    void setRate(double rate);
    void ended();
    void showTime();
    GLWidget *view() const;

    MainWindow *window;
    QTimer *follow; // the bar follows the replay while it is on
    ReplayBar *replayBar = nullptr;
    bool on = false;
    // The simulation set aside.
    bool viewWasRunning = false, statusWasRunning = false;
    int runState = 0;
    double omegaAtStart = 0;
    QString runText, runStyle; // the Start button's look
    QList<QPointer<QWidget>> disabled;
    QList<QObject *> disabledActions;
};
