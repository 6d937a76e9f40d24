// SPDX-License-Identifier: GPL-3.0-or-later
// Poinsot's construction in the 3D view: the energy ellipsoid (the view's own ellipsoid, with ω
// scaled to end on it), the polhode drawn on it in the body frame, the invariable plane with its
// grid in the lab frame, and the herpolhode recorded on it. The geometry is kvelta::poinsotFrame's;
// here it is only drawn.
#include "glwidget.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawables.h"
#include "glwidget_p.h"
#include "poinsot.h"

using namespace kvelta::view;
using kvelta::kContactColour;
using kvelta::kGridColour;
using kvelta::kHerpolhodeColour;
using kvelta::kPolhodeColour;

kvelta::PoinsotFrame GLWidget::poinsotFrame() const
{
    return kvelta::poinsotFrame({Ix, Iy, Iz}, Imin, model.angularVelocity(), model.orientation());
}

double GLWidget::poinsotOmegaLength() const
{
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return 0;
    return f.contactLab.norm();
}

void GLWidget::clearHerpolhode()
{
    herpolhode.clear();
}

// The polhode, and the plane when it lies beyond the ellipsoid: drawn before the ellipsoid, so
// that its translucent shell veils them. The herpolhode takes this frame's contact point.
void GLWidget::drawPoinsotBehind()
{
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return;
    herpolhode.add(f);
    kvelta::PoinsotDrawable::drawBehind({{Ix, Iy, Iz}, f, viewMatrix, &herpolhode, lineWidth});
}

// The plane when it lies before the ellipsoid: last, over it.
void GLWidget::drawPoinsotInFront()
{
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return;
    kvelta::PoinsotDrawable::drawInFront({{Ix, Iy, Iz}, f, viewMatrix, &herpolhode, lineWidth});
}

// ---- the tilt and the legend --------------------------------------------------------

bool GLWidget::tiltToInvariablePlane()
{
    if (Eigen::Map<const Eigen::Matrix4d>(viewMatrix) != Eigen::Matrix4d::Identity())
        return false; // the user's own view stays
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return false;
    // Seen from 35° above the plane: the view has no projection, the eye looks along +z, so the
    // normal (from the ellipsoid to the plane) goes down the screen and a little away from the
    // eye, and the plane lies below the ellipsoid like a table under it.
    const double elevation = 35.0 * M_PI / 180.0, c = std::cos(elevation), s = std::sin(elevation);
    const kvelta::Vector3 &n = f.planeNormal;
    // Across the screen: the lab's x as far as it lies in the plane (else its y).
    kvelta::Vector3 h = kvelta::Vector3::UnitX() - n[0] * n;
    if (h.norm() < 0.1) h = kvelta::Vector3::UnitY() - n[1] * n;
    h.normalize();
    const kvelta::Vector3 k = h.cross(n);
    // The rows of the turn: h to the screen's x, n to (0, −cos, sin), k to (0, −sin, −cos).
    Eigen::Map<Eigen::Matrix4d> view(viewMatrix);
    auto turn = view.topLeftCorner<3, 3>();
    turn.row(0) = h.transpose();
    turn.row(1) = (-c * n - s * k).transpose();
    turn.row(2) = (s * n - c * k).transpose();
    updateGL();
    return true;
}

namespace {

enum LegendEntry {
    Ghost = 1,
    Momentum = 2,
    Omega = 4,
    Ellipsoid = 8,
    Polhode = 16,
    Contact = 32,
    Plane = 64,
    Herpolhode = 128,
};

QString legendLine(const QString &marks, const QString &name)
{
    return marks + QStringLiteral("&nbsp;") + name.toHtmlEscaped();
}

QString mark(const float *colour, const QString &glyph = QString(QChar(0x2014)))
{
    return QStringLiteral("<span style=\"color:%1\"><b>%2</b></span>")
        .arg(QColor::fromRgbF(colour[0], colour[1], colour[2]).name(), glyph);
}

} // namespace

void GLWidget::updateLegend(bool retranslated)
{
    int shown = 0;
    if (showGhost && !exactMotion && exactState().valid()) shown |= Ghost;
    if (drawVectors) shown |= Momentum;
    if (drawVectors || drawPoinsot) shown |= Omega;
    if (drawPoinsot && poinsotFrame().valid) shown |= Ellipsoid | Polhode | Contact | Plane | Herpolhode;
    if (shown == legendShown && !retranslated) return;
    legendShown = shown;
    if (!legend) {
        if (!shown) return;
        legend = new QLabel(this);
        legend->setObjectName(QStringLiteral("overlayLegend"));
        legend->setAttribute(Qt::WA_TransparentForMouseEvents); // the view turns under it as elsewhere
        legend->setTextFormat(Qt::RichText);
        // Light text on a dark veil: readable whatever the background colour is.
        legend->setStyleSheet(QStringLiteral("QLabel { color: #e6e6e6; background-color: rgba(0, 0, 0, 150);"
                                             " border-radius: 4px; padding: 3px 6px; }"));
        QFont small = legend->font();
        if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.85);
        legend->setFont(small);
        legend->move(6, 6);
    }
    const float ellipsoidColour[4] = {0.85f, 0.85f, 0.85f, 1.0f};
    const float contactColour[4] = {kContactColour[0], kContactColour[1], kContactColour[2], 1.0f};
    const float planeColour[4] = {kGridColour[0], kGridColour[1], kGridColour[2], 1.0f};
    QStringList lines;
    if (shown & Ghost)
        lines << legendLine(mark(kAxisColours[0]) + mark(kAxisColours[1]) + mark(kAxisColours[2]),
                            tr("exact motion (ghost)"));
    if (shown & Momentum) lines << legendLine(mark(kMomentumColour), tr("angular momentum L"));
    if (shown & Omega) lines << legendLine(mark(kOmegaColour), tr("angular velocity \xcf\x89"));
    if (shown & Ellipsoid)
        lines << legendLine(mark(ellipsoidColour, QString(QChar(0x25EF))), tr("Poinsot's ellipsoid"));
    if (shown & Polhode) lines << legendLine(mark(kPolhodeColour), tr("polhode (on the ellipsoid)"));
    if (shown & Contact) lines << legendLine(mark(contactColour, QString(QChar(0x25CF))), tr("point of contact"));
    if (shown & Plane) lines << legendLine(mark(planeColour, QString(QChar(0x25A6))), tr("invariable plane"));
    if (shown & Herpolhode) lines << legendLine(mark(kHerpolhodeColour), tr("herpolhode (on the plane)"));
    legend->setText(lines.join(QStringLiteral("<br>")));
    legend->adjustSize();
    legend->setVisible(shown != 0);
}

void GLWidget::changeEvent(QEvent *event)
{
    QOpenGLWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) updateLegend(true);
}
