// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu's Poinsot entries of the main window: the construction in the 3D view, showing
// the body, and the phase portrait window, which it feeds once per tick and whose picks it turns
// into the panel's angular velocity.
#pragma once

#include <QObject>

#include "poinsot.h"

class MainWindow;
class PhasePortrait;
class QAction;
class QMenu;

class PoinsotControls : public QObject
{
    Q_OBJECT

public:
    // Adds its actions to menu; the window owns it.
    PoinsotControls(MainWindow *window, QMenu *menu);
    ~PoinsotControls() override;

    QAction *construction;             // "Poinsot construction", off
    QAction *showBody;                 // "Show the body", on
    QAction *phasePortrait;            // "Phase portrait", opens the window
    PhasePortrait *portrait = nullptr; // made when first opened

    void retranslate();
    // The panel has just been copied into the view (which may be a new one): the switches into it,
    // and the portrait's sample connected to the view's tick after the window's own.
    void attach();
    // A new motion from the panel: the portrait's path starts afresh.
    void restart();
    // The body-frame L turned to direction with its length kept: ω = I⁻¹L, handed on by
    // omegaPicked.
    void pickMomentumDirection(const kvelta::Vector3 &direction);

signals:
    // A new angular velocity in the panel's units, picked in the portrait: the window writes it
    // into the panel as if typed there, and exactly into the view.
    void omegaPicked(const kvelta::Vector3 &omega);

private:
    void sampleTick();
    void showConstruction(bool on);
    void showTheBody(bool on);
    void showPortrait(bool on);
    kvelta::Vector3 viewMoments() const;
    kvelta::Vector3 panelOmega() const; // the view's current ω in the panel's units

    MainWindow *w;
};
