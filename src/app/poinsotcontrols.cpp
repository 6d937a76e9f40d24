// SPDX-License-Identifier: GPL-3.0-or-later
#include "poinsotcontrols.h"

#include <QAction>
#include <QMenu>

#include <cmath>

#include "glwidget.h"
#include "mainwindow.h"
#include "phaseportrait.h"
#include "plotwindow.h"

// Ties three checkable menu actions to the main window's view and to the phase portrait window.
// Two of them set drawing flags in the view, the third opens and hides the portrait. The view's
// tick feeds the portrait, and a pick in the portrait goes the other way, out through omegaPicked
// as an angular velocity. The view is looked up through the window at each use because it can be
// replaced, so attach has to run for a new view: it copies the flags in and connects the tick.
PoinsotControls::PoinsotControls(MainWindow *window, QMenu *menu) : QObject(window), w(window)
{
    construction = new QAction(this);
    construction->setObjectName(QStringLiteral("actionPoinsot_construction"));
    construction->setCheckable(true);
    showBody = new QAction(this);
    showBody->setObjectName(QStringLiteral("actionShow_the_body"));
    showBody->setCheckable(true);
    // Checked before toggled is connected below, so that showTheBody, which uses the view, does
    // not run from the constructor.
    showBody->setChecked(true);
    phasePortrait = new QAction(this);
    phasePortrait->setObjectName(QStringLiteral("actionPhase_portrait"));
    phasePortrait->setCheckable(true);
    menu->addSeparator();
    menu->addAction(construction);
    menu->addAction(showBody);
    menu->addAction(phasePortrait);
    retranslate();
    connect(construction, &QAction::toggled, this, &PoinsotControls::showConstruction);
    connect(showBody, &QAction::toggled, this, &PoinsotControls::showTheBody);
    connect(phasePortrait, &QAction::toggled, this, &PoinsotControls::showPortrait);
}

PoinsotControls::~PoinsotControls()
{
    // Still null when the portrait was never opened, which delete accepts.
    delete portrait;
}

void PoinsotControls::retranslate()
{
    construction->setText(tr("Poinsot construction"));
    showBody->setText(tr("Show the body"));
    phasePortrait->setText(tr("Phase portrait"));
}

kvelta::Vector3 PoinsotControls::viewMoments() const
{
    const GLWidget *v = w->glWidget;
    return {v->Ix, v->Iy, v->Iz};
}

kvelta::Vector3 PoinsotControls::panelOmega() const
{
    // The view's ω carries the speed factor; at speed 0 it carries nothing and the panel's ω is
    // the motion's.
    const GLWidget *v = w->glWidget;
    if (v->speed != 0) return v->motion().panelOmega();
    return w->panelOmega();
}

// Can run again for the same view: the unique connection keeps one tick from giving two samples.
// Without a view it does nothing.
void PoinsotControls::attach()
{
    GLWidget *v = w->glWidget;
    if (!v) return;
    v->drawPoinsot = construction->isChecked();
    v->drawBody = showBody->isChecked();
    // Once per view, after the window's own sample of the tick.
    connect(v, &GLWidget::ticked, this, &PoinsotControls::sampleTick, Qt::UniqueConnection);
}

void PoinsotControls::sampleTick()
{
    // A hidden portrait gets no samples. Its path has no gap to bridge afterwards, since
    // showPortrait restarts it on opening.
    if (portrait && portrait->isVisible() && w->glWidget) portrait->addSample(panelOmega());
}

void PoinsotControls::restart()
{
    if (portrait && w->glWidget) portrait->restart(viewMoments(), panelOmega());
}

void PoinsotControls::pickMomentumDirection(const kvelta::Vector3 &direction)
{
    if (!w->glWidget) return;
    const kvelta::Vector3 I = viewMoments();
    const kvelta::Vector3 now = panelOmega();
    // |L| from the products of moment and ω per axis: moments (1, 2, 3) and ω (2, 0, 1) give L =
    // (2, 0, 3), a length of about 3.61.
    double length = I.cwiseProduct(now).norm();
    // A body at rest has no |L| to keep: the pick then gets a unit one.
    if (!(length > 0) || !std::isfinite(length)) length = 1;
    emit omegaPicked(kvelta::omegaForMomentumDirection(I, direction, length));
}

void PoinsotControls::showConstruction(bool on)
{
    GLWidget *v = w->glWidget;
    v->drawPoinsot = on;
    if (on) v->clearHerpolhode(); // not joined to a trail of an earlier time
    // Seen edge-on from the front, the plane and the herpolhode would be a line.
    if (!on || !v->tiltToInvariablePlane()) v->updateGL();
}

void PoinsotControls::showTheBody(bool on)
{
    w->glWidget->drawBody = on;
    w->glWidget->updateGL();
}

void PoinsotControls::showPortrait(bool on)
{
    if (on) {
        if (!portrait) {
            portrait = new PhasePortrait(w);
            portrait->addAction(phasePortrait);
            // Closing the window unchecks the action, whose toggled signal then arrives at
            // showPortrait(false).
            connect(portrait, &PhasePortrait::closed, this, [this] { phasePortrait->setChecked(false); });
            connect(portrait, &PhasePortrait::momentumDirectionPicked, this, &PoinsotControls::pickMomentumDirection);
        }
        // A portrait already on screen stays where the user has moved it. The plot window is
        // passed on as space taken only while it is visible.
        if (!portrait->isVisible()) {
            const QWidget *plot = w->plotWindow;
            w->placeSideWindow(portrait, plot && plot->isVisible() ? plot : nullptr);
        }
        // Before show, so that the window does not come up with the path of an earlier motion.
        restart();
        portrait->show();
        portrait->raise();
    } else if (portrait && portrait->isVisible()) {
        portrait->hide();
    }
    if (phasePortrait->isChecked() != on) phasePortrait->setChecked(on);
}
