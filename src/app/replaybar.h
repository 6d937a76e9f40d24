// SPDX-License-Identifier: GPL-3.0-or-later
// The bar under the 3D view while a measured toss is replayed: play and pause, a slider over the
// toss's time to scrub, the slow-motion factor, the time, and the way back to the simulation. It
// only says what the user asked; the main window moves the replay (mainwindow_replay.cpp).
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class Ui_ReplayBar;

class ReplayBar : public QWidget
{
    Q_OBJECT

public:
    explicit ReplayBar(QWidget *parent = nullptr);
    ~ReplayBar() override;

    // The toss's length in seconds: the slider's range, in milliseconds.
    void setDuration(double seconds);
    double duration() const { return length; }
    // Shows time t of the toss on the slider and in the label, without asking to seek.
    void showTime(double t);
    // The button says Pause while playing, Play otherwise.
    void showPlaying(bool playing);
    // The toss's seconds per second shown (1, ½, ¼ or ⅒).
    double rate() const;

    // For tests and scripted runs.
    QPushButton *playButton() const;
    QPushButton *backButton() const;
    QSlider *slider() const;
    QComboBox *slowMotionBox() const;
    QLabel *timeLabel() const;

signals:
    void playPauseClicked();
    void seekRequested(double seconds);
    void rateChanged(double rate);
    void backClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillRates();
    QString timeText(double t) const;

    Ui_ReplayBar *ui;
    double length = 0;
    double shown = 0;
    bool playing = false;
};
