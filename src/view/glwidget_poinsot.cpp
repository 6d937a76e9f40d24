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

#include "glwidget_p.h"
#include "poinsot.h"

using namespace kvelta::view;

namespace {

// Points of the polhode: a smooth curve at any size the view shows it.
const int kPolhodePoints = 256;
// Slightly outside the ellipsoid, so that its near half is drawn over the translucent shell and
// the shell veils the far half.
const double kPolhodeLift = 1.008;

const GLfloat kPolhodeColour[4] = {0.25f, 0.95f, 1.0f, 1.0f};
const GLfloat kHerpolhodeColour[4] = {1.0f, 0.6f, 0.15f, 1.0f};
const GLfloat kPlaneColour[4] = {0.55f, 0.65f, 0.85f, 0.2f};
const GLfloat kGridColour[4] = {0.75f, 0.85f, 1.0f, 0.3f};
const GLfloat kContactColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Grid lines per half side of the plane.
const int kGridHalfLines = 5;

} // namespace

kvelta::PoinsotFrame GLWidget::poinsotFrame() const
{
    return kvelta::poinsotFrame({Ix, Iy, Iz}, Imin, {omegaX, omegaY, omegaZ}, bodyMatrix);
}

double GLWidget::poinsotOmegaLength() const
{
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return 0;
    const kvelta::Vector3 &c = f.contactLab;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

void GLWidget::clearHerpolhode()
{
    herpolhode.clear();
}

namespace {

// In the body frame (the modelview of the body is current), before the translucent ellipsoid.
void drawPolhode(const kvelta::Vector3 &I, const kvelta::PoinsotFrame &f, float lineWidth)
{
    const std::vector<kvelta::Vector3> curve = kvelta::polhode(I, f, kPolhodePoints);
    std::vector<GLfloat> xyz;
    xyz.reserve(3 * curve.size());
    for (const kvelta::Vector3 &x : curve)
        for (double c : x) xyz.push_back(GLfloat(c * kPolhodeLift));

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(std::max(2.0f, lineWidth + 1.0f));
    glColor4fv(kPolhodeColour);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glDrawArrays(GL_LINE_LOOP, 0, GLsizei(curve.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    // The point of contact, where the ω arrow ends.
    glPointSize(7.0f);
    glColor4fv(kContactColour);
    glBegin(GL_POINTS);
    glVertex3d(f.contactBody[0] * kPolhodeLift, f.contactBody[1] * kPolhodeLift, f.contactBody[2] * kPolhodeLift);
    glEnd();
    glPopAttrib();
}

// In the lab frame: the translucent plane with its grid, and the herpolhode on it. The plane
// writes no depth, so that nothing drawn after it is hidden by it.
void drawPlane(const kvelta::Vector3 &I, const kvelta::PoinsotFrame &f, const double *viewMatrix,
               const kvelta::HerpolhodeTrail &trail, float lineWidth)
{
    // Large enough for the whole herpolhode, which never leaves the circle of herpolhodeRadius
    // about the plane's centre, with a margin; never much smaller than the ellipsoid.
    const double half = std::max(1.25 * kvelta::herpolhodeRadius(I, f) + 0.08, 0.45);
    auto corner = [&f](double a, double b) {
        glVertex3d(f.planeCentre[0] + a * f.planeU[0] + b * f.planeV[0],
                   f.planeCentre[1] + a * f.planeU[1] + b * f.planeV[1],
                   f.planeCentre[2] + a * f.planeU[2] + b * f.planeV[2]);
    };

    glPushMatrix();
    glLoadIdentity();
    glMultMatrixd(viewMatrix);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4fv(kPlaneColour);
    glBegin(GL_QUADS);
    corner(-half, -half);
    corner(half, -half);
    corner(half, half);
    corner(-half, half);
    glEnd();

    glLineWidth(1.0f);
    glColor4fv(kGridColour);
    glBegin(GL_LINES);
    for (int k = -kGridHalfLines; k <= kGridHalfLines; ++k) {
        const double t = half * k / kGridHalfLines;
        corner(t, -half);
        corner(t, half);
        corner(-half, t);
        corner(half, t);
    }
    glEnd();

    if (trail.count() > 1) {
        glLineWidth(std::max(2.0f, lineWidth + 1.0f));
        glColor4fv(kHerpolhodeColour);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, trail.data());
        glDrawArrays(GL_LINE_STRIP, 0, trail.count());
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glPopAttrib();
    glPopMatrix();
}

// Whether the plane lies beyond the ellipsoid as seen: the view draws without a projection, so
// larger depth is farther, and the ellipsoid lies on the origin's side of the plane.
bool planeBehind(const kvelta::PoinsotFrame &f, const double *viewMatrix)
{
    return viewMatrix[2] * f.planeNormal[0] + viewMatrix[6] * f.planeNormal[1] + viewMatrix[10] * f.planeNormal[2] > 0;
}

} // namespace

// The polhode, and the plane when it lies beyond the ellipsoid: drawn before the ellipsoid, so
// that its translucent shell veils them. The herpolhode takes this frame's contact point.
void GLWidget::drawPoinsotBehind()
{
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return;
    herpolhode.add(f);
    const kvelta::Vector3 I{Ix, Iy, Iz};
    drawPolhode(I, f, lineWidth);
    if (planeBehind(f, viewMatrix)) drawPlane(I, f, viewMatrix, herpolhode, lineWidth);
}

// The plane when it lies before the ellipsoid: last, over it.
void GLWidget::drawPoinsotInFront()
{
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid || planeBehind(f, viewMatrix)) return;
    drawPlane({Ix, Iy, Iz}, f, viewMatrix, herpolhode, lineWidth);
}

// ---- the tilt and the legend --------------------------------------------------------

bool GLWidget::tiltToInvariablePlane()
{
    for (int i = 0; i < 16; ++i)
        if (viewMatrix[i] != (i % 5 == 0 ? 1.0 : 0.0)) return false; // the user's own view stays
    const kvelta::PoinsotFrame f = poinsotFrame();
    if (!f.valid) return false;
    // Seen from 35° above the plane: the view has no projection, the eye looks along +z, so the
    // normal (from the ellipsoid to the plane) goes down the screen and a little away from the
    // eye, and the plane lies below the ellipsoid like a table under it.
    const double elevation = 35.0 * M_PI / 180.0, c = std::cos(elevation), s = std::sin(elevation);
    const kvelta::Vector3 &n = f.planeNormal;
    // Across the screen: the lab's x as far as it lies in the plane (else its y).
    kvelta::Vector3 h{1.0 - n[0] * n[0], -n[0] * n[1], -n[0] * n[2]};
    if (std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) < 0.1) h = {-n[1] * n[0], 1.0 - n[1] * n[1], -n[1] * n[2]};
    const double hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (double &x : h) x /= hl;
    const kvelta::Vector3 k{h[1] * n[2] - h[2] * n[1], h[2] * n[0] - h[0] * n[2], h[0] * n[1] - h[1] * n[0]}; // h × n
    // The rows of the turn: h to the screen's x, n to (0, −cos, sin), k to (0, −sin, −cos).
    for (int col = 0; col < 3; ++col) {
        viewMatrix[col * 4 + 0] = h[col];
        viewMatrix[col * 4 + 1] = -c * n[col] - s * k[col];
        viewMatrix[col * 4 + 2] = s * n[col] - c * k[col];
    }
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
