// SPDX-License-Identifier: GPL-3.0-or-later
#include "replaybar.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

#include "ui_replaybar.h"

namespace {
// Turns the controls of the replay bar into signals and displays the replay's state, without
// moving the replay itself. The slider counts whole milliseconds, while the signals and methods
// use seconds. A move by the user comes out as seekRequested; setDuration and showTime block the
// slider's signals, so that following a replay does not ask for a seek. The displayed time, length
// and play state are kept in fields, from which a language change writes the texts again.
const double kRates[] = {1.0, 0.5, 0.25, 0.1};
const int kDefaultRate = 2; // ¼×: a 1 s toss is hard to follow at its own speed
} // namespace

ReplayBar::ReplayBar(QWidget *parent) : QWidget(parent), ui(new Ui_ReplayBar)
{
    ui->setupUi(this);
    fillRates();
    ui->slowMotion->setCurrentIndex(kDefaultRate);
    ui->position->setRange(0, 0);
    connect(ui->play, &QPushButton::clicked, this, &ReplayBar::playPauseClicked);
    connect(ui->back, &QPushButton::clicked, this, &ReplayBar::backClicked);
    // Connected to the value rather than to dragging, so keys and page steps seek too: 1250 on the
    // slider asks for 1.25 s.
    connect(ui->position, &QSlider::valueChanged, this, [this](int ms) {
        shown = ms / 1000.0;
        ui->time->setText(timeText(shown));
        emit seekRequested(shown);
    });
    connect(ui->slowMotion, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit rateChanged(rate()); });
    showPlaying(false);
}

ReplayBar::~ReplayBar()
{
    delete ui;
}

// The items must stand in the order of kRates, which rate() indexes by position. Emptying the box
// changes its index, so its signals are blocked and the old choice is put back: a new language
// does not emit rateChanged.
void ReplayBar::fillRates()
{
    const QSignalBlocker quiet(ui->slowMotion);
    const int current = ui->slowMotion->currentIndex();
    ui->slowMotion->clear();
    ui->slowMotion->addItem(tr("1× (real time)"));
    ui->slowMotion->addItem(tr("½×"));
    ui->slowMotion->addItem(tr("¼×"));
    ui->slowMotion->addItem(tr("⅒×"));
    ui->slowMotion->setCurrentIndex(current < 0 ? kDefaultRate : current);
}

void ReplayBar::setDuration(double seconds)
{
    // Set before showTime, whose label prints it.
    length = seconds;
    const QSignalBlocker quiet(ui->position);
    ui->position->setRange(0, int(std::lround(seconds * 1000)));
    ui->position->setSingleStep(10);
    ui->position->setPageStep(100);
    showTime(0);
}

void ReplayBar::showTime(double t)
{
    // Kept unrounded; only the slider's position is rounded to a millisecond.
    shown = t;
    const QSignalBlocker quiet(ui->position);
    ui->position->setValue(int(std::lround(t * 1000)));
    ui->time->setText(timeText(t));
}

void ReplayBar::showPlaying(bool on)
{
    playing = on;
    ui->play->setText(on ? tr("Pause") : tr("Play"));
}

double ReplayBar::rate() const
{
    const int i = ui->slowMotion->currentIndex();
    return i >= 0 && i < int(sizeof kRates / sizeof kRates[0]) ? kRates[i] : kRates[kDefaultRate];
}

QString ReplayBar::timeText(double t) const
{
    const QLocale locale;
    return tr("%1 s of %2 s").arg(locale.toString(t, 'f', 2), locale.toString(length, 'f', 2));
}

QPushButton *ReplayBar::playButton() const
{
    return ui->play;
}

QPushButton *ReplayBar::backButton() const
{
    return ui->back;
}

QSlider *ReplayBar::slider() const
{
    return ui->position;
}

QComboBox *ReplayBar::slowMotionBox() const
{
    return ui->slowMotion;
}

QLabel *ReplayBar::timeLabel() const
{
    return ui->time;
}

void ReplayBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The form's own texts come first, then those that depend on the state, which would
        // otherwise show the form's wording.
        ui->retranslateUi(this);
        fillRates();
        showPlaying(playing);
        ui->time->setText(timeText(shown));
    }
}
