// SPDX-License-Identifier: GPL-3.0-or-later
#include "phaseportrait.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <Eigen/Geometry>

#include "axiscolours.h"

namespace {

using Eigen::Matrix3d;
using kvelta::Vector3;

// The triad's colours (the blue a little lighter, to read on the dark ground).
const QColor kSeparatrixColour(255, 200, 0);
const QColor kCurrentColour(245, 245, 245);
const QColor kMeasuredColour(255, 100, 230);
const QColor kGround(18, 20, 26);
const QColor kText(225, 225, 225);
// These are shared by the labels at the poles and the legend, and are indexed by body axis: 0 is
// X, 1 is Y and 2 is Z.
const char *const kAxisNames[3] = {"X", "Y", "Z"};

// Rotations about the screen's x (to the right) and y (up) axes.
Matrix3d aboutX(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    Matrix3d r;
    r << 1, 0, 0, //
        0, c, -s, //
        0, s, c;
    return r;
}

// The screen's z axis points at the viewer. A positive angle here carries the near side to the
// right, and a positive angle in aboutX carries it downwards, which is why a drag can use its
// pixel offsets without changing their signs.
Matrix3d aboutY(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    Matrix3d r;
    r << c, 0, s, //
        0, 1, 0,  //
        -s, 0, c;
    return r;
}

// Taking atan2 of the cross and dot products keeps small angles accurate, where an arc cosine of
// the dot product would lose digits, and it needs no unit vectors.
double angleBetween(const Vector3 &a, const Vector3 &b)
{
    return std::atan2(a.cross(b).norm(), a.dot(b));
}

// Qt 6 replaced localPos() with position(); both give the fractional position inside the widget.
QPointF positionOf(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->localPos();
#endif
}

// Angular momentum in the body's principal axes is the product of moments and angular velocity,
// component by component. Moments (1, 2, 3) with ω = (0, 0, 2) give L = (0, 0, 6), so length is 6
// and n is (0, 0, 1). On failure n is left untouched, but length has already been written.
bool unitMomentum(const Vector3 &I, const Vector3 &w, Vector3 &n, double &length)
{
    const Vector3 l = I.cwiseProduct(w);
    length = l.norm();
    // Written as a negated comparison so that NaN is refused along with zero; isfinite then
    // refuses infinity.
    if (!(length > 0) || !std::isfinite(length)) return false;
    n = l / length;
    return true;
}

} // namespace

PhasePortrait::PhasePortrait(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("phasePortrait"));
    resize(520, 560);
    setMinimumSize(240, 240);
    // Qt does not clear the widget before painting, so paintEvent must cover every pixel itself;
    // the background image does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Z up, X to the front left, Y to the front right, seen a little from above (the products
    // grouped from the right, as they always were, so that the picture keeps its last bits).
    view = aboutX(22 * M_PI / 180) * (aboutY(-140 * M_PI / 180) * aboutX(-M_PI / 2));
    // The timer is only set up here. It runs from showEvent to hideEvent, so a hidden portrait
    // costs no repaints.
    repaintTimer = new QTimer(this);
    repaintTimer->setInterval(kRepaintMs);
    connect(repaintTimer, &QTimer::timeout, this, &PhasePortrait::tick);
    retranslate();
}

// Begins a new motion: the tail shrinks to the starting point and a measured path is dropped. No
// update() is called, since the changed flag lets the next timer tick repaint.
void PhasePortrait::restart(const Vector3 &moments, const Vector3 &omega)
{
    // The level curves and separatrices depend on the moments alone, so a new ω with the same body
    // reuses them.
    if (moments != I) {
        I = moments;
        rebuildCurves();
    }
    double length = 0;
    Vector3 n;
    // At rest there is no direction of L, so the dot stays where it was while the length shown
    // becomes 0.
    if (unitMomentum(I, omega, n, length)) now = n;
    lLength = length;
    path.assign(1, now);
    measured.clear();
    currentCurve = kvelta::momentumCurve(I, now, 2 * kPointsPerCurve);
    backgroundValid = false;
    changed = true;
}

// Shows a recorded motion in place of the tail. Samples without a usable direction are skipped, so
// the drawn path joins the neighbours on either side of them. The dot starts at the first usable
// sample; if there is none, it keeps its place and the length shown is not changed.
void PhasePortrait::showMeasuredPath(const Vector3 &moments, const std::vector<Vector3> &omegas)
{
    if (moments != I) {
        I = moments;
        rebuildCurves();
    }
    measured.clear();
    for (const Vector3 &w : omegas) {
        Vector3 n;
        double length = 0;
        if (unitMomentum(I, w, n, length)) measured.push_back(n);
    }
    if (!measured.empty()) {
        now = measured.front();
        double length = 0;
        Vector3 n;
        unitMomentum(I, omegas.front(), n, length);
        lLength = length;
    }
    path.assign(1, now);
    currentCurve = kvelta::momentumCurve(I, now, 2 * kPointsPerCurve);
    backgroundValid = false;
    changed = true;
    update();
}

// Called for a running motion. A sample without a direction changes nothing. The background image
// is left valid, because the dot and the tail are drawn over it in paintEvent.
void PhasePortrait::addSample(const Vector3 &omega)
{
    Vector3 n;
    double length = 0;
    if (!unitMomentum(I, omega, n, length)) return;
    // An exact comparison: a steady spin that repeats the same direction asks for no repaint.
    if (n != now) changed = true;
    now = n;
    lLength = length;
    // The distance is measured from the last point stored, not from the last sample, so slow
    // movement adds up until it reaches a step. The tail may therefore end a little short of the
    // dot.
    if (path.empty() || angleBetween(path.back(), n) >= kTailStep) {
        path.push_back(n);
        // At most one point is added per call, so dropping the oldest one is enough to keep the
        // limit.
        if (int(path.size()) > kTailPoints) path.erase(path.begin());
    }
}

void PhasePortrait::rebuildCurves()
{
    contours = kvelta::energyContours(I, 1.0, kLevels, kPointsPerCurve);
    separatrixCurves = kvelta::separatrices(I, 1.0, 2 * kPointsPerCurve);
}

// The matrix must be a pure rotation, because directionAt uses its transpose as its inverse. The
// curves in the background image are already projected, so a turn makes that image stale.
void PhasePortrait::setTurn(const Matrix3d &rotation)
{
    view = rotation;
    backgroundValid = false;
    update();
}

// The sphere sits slightly below the middle, leaving room for the legend. At 520 by 560 the centre
// is (260, 296.8) and the radius 197.6, so the sphere spans from about 99 to 494 vertically.
QPointF PhasePortrait::centre() const
{
    return QPointF(width() / 2.0, height() / 2.0 + 0.03 * height());
}

double PhasePortrait::radius() const
{
    return 0.38 * std::min(width(), height());
}

// A parallel projection of a unit vector in body axes. Screen y is subtracted because pixels count
// downwards. The rim itself counts as front, and front may be null when the caller does not need
// it.
QPointF PhasePortrait::project(const Vector3 &d, bool *front) const
{
    const Vector3 s = view * d;
    if (front) *front = s.z() >= 0;
    const QPointF c = centre();
    const double r = radius();
    return QPointF(c.x() + r * s.x(), c.y() - r * s.y());
}

// The inverse of project for the near half of the sphere. A point 0.6 of the radius right of the
// centre has depth sqrt(1 - 0.36) = 0.8, so it stands for (0.6, 0, 0.8) on the screen, which is
// then turned back into body axes. Outside the disc it returns false and leaves direction alone.
bool PhasePortrait::directionAt(const QPointF &pos, Vector3 &direction) const
{
    const QPointF c = centre();
    const double r = radius();
    const double x = (pos.x() - c.x()) / r, y = (c.y() - pos.y()) / r;
    const double rr = x * x + y * y;
    // A zero radius makes the quotients above meaningless, so it is refused here before they are
    // used.
    if (!(r > 0) || rr > 1) return false;
    const double z = std::sqrt(1 - rr);
    // The turn is a rotation: its transpose takes the screen back to the body.
    direction = view.transpose() * Vector3(x, y, z);
    return true;
}

// The legend and the hints are painted into the background image, so a change of language has to
// redraw it and not just the title.
void PhasePortrait::retranslate()
{
    setWindowTitle(tr("Phase portrait"));
    backgroundValid = false;
    update();
}

// Samples may arrive faster than the timer fires; all those between two ticks share one repaint.
// paintEvent clears the flag.
void PhasePortrait::tick()
{
    if (!changed) return;
    update();
}

// Draws whatever stays put while the dot moves. Anything read here appears on screen only after
// backgroundValid has been cleared, so code that changes such state must clear it too. Coordinates
// are the widget's own, as the image carries the device pixel ratio.
void PhasePortrait::paintStatic(QImage &image)
{
    image.fill(kGround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    const double r = radius();

    // The sphere, lit a little from the upper left.
    QRadialGradient shade(c - QPointF(0.35 * r, 0.35 * r), 1.35 * r);
    shade.setColorAt(0, QColor(58, 64, 80));
    shade.setColorAt(1, QColor(24, 27, 35));
    p.setPen(QPen(QColor(120, 125, 140), 1.2));
    p.setBrush(shade);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);

    // A closed curve as segments, the far ones (behind the sphere) apart from the near ones.
    auto split = [this](const std::vector<Vector3> &pts, QVector<QLineF> &nearSide, QVector<QLineF> &farSide) {
        const int n = int(pts.size());
        if (n < 2) return;
        bool frontPrev;
        // Starting from the last point closes the curve: three points give the segments 2-0, 0-1
        // and 1-2.
        QPointF prev = project(pts[std::size_t(n - 1)], &frontPrev);
        for (int k = 0; k < n; ++k) {
            bool front;
            // A segment counts as near only if both ends are in front, so one that crosses the rim
            // is drawn faint with the far side.
            const QPointF at = project(pts[std::size_t(k)], &front);
            (front && frontPrev ? nearSide : farSide).append(QLineF(prev, at));
            prev = at;
            frontPrev = front;
        }
    };
    // The far halves first, faint, then the near halves over them.
    QVector<QLineF> nearLines[4], farLines[4]; // per axis; 3: separatrices
    for (const kvelta::EnergyContour &k : contours)
        if (k.axis >= 0 && k.axis < 3) split(k.points, nearLines[k.axis], farLines[k.axis]);
    for (const kvelta::EnergyContour &k : separatrixCurves) split(k.points, nearLines[3], farLines[3]);
    QVector<QLineF> currentNear, currentFar;
    split(currentCurve, currentNear, currentFar);
    for (int a = 0; a < 4; ++a) {
        QColor col = a < 3 ? kvelta::axisColour(a) : kSeparatrixColour;
        col.setAlpha(70);
        p.setPen(QPen(col, 1.0));
        p.drawLines(farLines[a]);
    }
    p.setPen(QPen(QColor(245, 245, 245, 60), 1.0, Qt::DotLine));
    p.drawLines(currentFar);
    for (int a = 0; a < 3; ++a) {
        p.setPen(QPen(kvelta::axisColour(a), 1.6));
        p.drawLines(nearLines[a]);
    }
    p.setPen(QPen(kSeparatrixColour, 2.6));
    p.drawLines(nearLines[3]);
    p.setPen(QPen(kCurrentColour, 1.2, Qt::DashLine));
    p.drawLines(currentNear);
    // A measured path is not closed: its segments join consecutive samples only.
    if (measured.size() >= 2) {
        QVector<QLineF> measuredNear, measuredFar;
        bool frontPrev;
        QPointF prev = project(measured.front(), &frontPrev);
        for (std::size_t k = 1; k < measured.size(); ++k) {
            bool front;
            const QPointF at = project(measured[k], &front);
            (front && frontPrev ? measuredNear : measuredFar).append(QLineF(prev, at));
            prev = at;
            frontPrev = front;
        }
        QColor faint = kMeasuredColour;
        faint.setAlpha(90);
        p.setPen(QPen(faint, 1.2));
        p.drawLines(measuredFar);
        p.setPen(QPen(kMeasuredColour, 2.2));
        p.drawLines(measuredNear);
    }

    // The six poles, named.
    QFont small = font();
    // The floor keeps the names legible: 10 pt becomes 9, while 7.5 pt would become 6.75 and is
    // held at 7. It also covers a font sized in pixels, for which Qt reports a point size of -1.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.9));
    small.setBold(true);
    p.setFont(small);
    for (int a = 0; a < 3; ++a)
        for (int sign : {1, -1}) {
            Vector3 d{0, 0, 0};
            d[a] = sign;
            bool front;
            const QPointF at = project(d, &front);
            QColor col = kvelta::axisColour(a);
            if (!front) col.setAlpha(90);
            p.setPen(QPen(QColor(0, 0, 0, front ? 200 : 60), 1));
            p.setBrush(col);
            p.drawEllipse(at, 4.5, 4.5);
            p.setBrush(Qt::NoBrush);
            const QPointF out = at - c;
            const double len = std::hypot(out.x(), out.y());
            // A pole that points straight at or away from the viewer lies on the centre and has no
            // outward direction, so its name goes above it.
            const QPointF dir = len > 1e-9 ? out / len : QPointF(0, -1);
            const QString name = QString::fromUtf8(sign > 0 ? "+" : "\xe2\x88\x92") + QLatin1String(kAxisNames[a]);
            const QPointF label = at + dir * 16;
            QRectF box(label.x() - 20, label.y() - 9, 40, 18);
            p.setPen(col);
            p.drawText(box, Qt::AlignCenter, name);
        }

    // The legend, top left, on a dark box.
    QFont legendFont = font();
    p.setFont(legendFont);
    const QFontMetrics fm(legendFont);
    struct Entry {
        QColor colour;
        QString text;
        int kind; // 0 line, 1 thick line, 2 dot
    };
    QVector<Entry> entries;
    // An axis that no contour circles gets no line in the legend.
    bool circled[3] = {false, false, false};
    for (const kvelta::EnergyContour &k : contours)
        if (k.axis >= 0 && k.axis < 3) circled[k.axis] = true;
    for (int a = 0; a < 3; ++a)
        if (circled[a])
            entries.append(
                {kvelta::axisColour(a), tr("Energy levels around the %1 axis").arg(QLatin1String(kAxisNames[a])), 0});
    if (!separatrixCurves.empty()) entries.append({kSeparatrixColour, tr("Separatrix"), 1});
    entries.append({kCurrentColour, tr("Angular momentum L and its path"), 2});
    if (!measured.empty()) entries.append({kMeasuredColour, tr("Measured L path of the toss"), 1});
    const int line = fm.height() + 3;
    int textWidth = 0;
    for (const Entry &e : entries) textWidth = std::max(textWidth, fm.horizontalAdvance(e.text));
    // Text starts 40 pixels into the box, which leaves 6 to its right; the 10 added to the height
    // is a margin of 5 above and below the rows.
    const QRectF box(8, 8, textWidth + 46, line * entries.size() + 10);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(box, 4, 4);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        const double y = box.top() + 5 + line * i + line / 2.0;
        if (e.kind == 2) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(e.colour);
            p.drawEllipse(QPointF(box.left() + 20, y), 4, 4);
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(QPen(e.colour, e.kind == 1 ? 2.6 : 1.6));
            p.drawLine(QPointF(box.left() + 8, y), QPointF(box.left() + 32, y));
        }
        p.setPen(kText);
        p.drawText(QRectF(box.left() + 40, y - line / 2.0, textWidth + 4, line), Qt::AlignVCenter | Qt::AlignLeft,
                   e.text);
    }

    // |L| at the top right, what the body allows at the centre when nothing is drawn, how to use
    // it at the bottom.
    p.setPen(kText);
    p.drawText(QRectF(0, 8, width() - 10, line), Qt::AlignRight | Qt::AlignVCenter,
               tr("|L| = %1").arg(QString::number(lLength, 'g', 4)));
    // Checked before the contours, so that a body with a zero, negative or non-finite moment is
    // not described as having equal moments.
    bool valid = true;
    for (double m : I) valid = valid && m > 0 && std::isfinite(m);
    QString note;
    if (!valid)
        note = tr("The moments of inertia must all be positive.");
    else if (contours.empty())
        note = tr("Equal moments: every direction of L is steady.");
    if (!note.isEmpty())
        p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter | Qt::TextWordWrap, note);
    QFont hintFont = font();
    hintFont.setPointSizeF(std::max(7.0, hintFont.pointSizeF() * 0.9));
    p.setFont(hintFont);
    p.setPen(QColor(170, 170, 170));
    p.drawText(QRectF(8, height() - 2 * line - 6, width() - 16, 2 * line), Qt::AlignCenter | Qt::TextWordWrap,
               tr("Drag to turn the sphere. Click to set the direction of L; double-click a pole for a spin about "
                  "that axis."));
}

// Two layers: the costly sphere with its curves and texts is kept as an image, and only the tail
// and the dot are drawn afresh each time.
void PhasePortrait::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // The image is made in physical pixels to stay sharp: 520 by 560 at a ratio of 1.5 gives 780
    // by 840. Comparing this size also catches a move to a screen with another ratio, where the
    // widget's own size need not change.
    const QSize pixels(qRound(width() * dpr), qRound(height() * dpr));
    if (!backgroundValid || background.size() != pixels) {
        background = QImage(pixels, QImage::Format_RGB32);
        background.setDevicePixelRatio(dpr);
        paintStatic(background);
        backgroundValid = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, background);
    p.setRenderHint(QPainter::Antialiasing);

    // The recent path, fading out towards its oldest end; dimmer where it runs behind the sphere.
    const int n = int(path.size());
    for (int k = 1; k < n; ++k) {
        bool f0, f1;
        const QPointF a = project(path[std::size_t(k - 1)], &f0), b = project(path[std::size_t(k)], &f1);
        // Multiplying before dividing matters, as k / n alone would be 0 in integers. With 50
        // points the oldest segment gets 40 + 4 = 44 and the newest 40 + 196 = 236.
        const int alpha = 40 + 200 * k / n;
        p.setPen(QPen(QColor(255, 255, 255, f0 && f1 ? alpha : alpha / 3), 2.0));
        p.drawLine(a, b);
    }
    // The dot: filled on the near side, a ring when the sphere hides it.
    bool front;
    const QPointF at = project(now, &front);
    if (front) {
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(kCurrentColour);
    } else {
        p.setPen(QPen(kCurrentColour, 2.0));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(at, 5.5, 5.5);
    changed = false;
}

void PhasePortrait::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    backgroundValid = false;
}

// Nothing is picked yet: only the release tells a click from a drag. The turn at the press is kept
// as the base for the whole drag.
void PhasePortrait::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    pressed = true;
    dragging = false;
    pressAt = positionOf(event);
    pressTurn = view;
}

void PhasePortrait::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed) return;
    const QPointF d = positionOf(event) - pressAt;
    // Movement under 4 pixels still counts as a click. Once a drag has begun the threshold no
    // longer applies, so the sphere can be brought back to where it started.
    if (!dragging && std::hypot(d.x(), d.y()) < 4) return;
    dragging = true;
    // Dragging across the sphere's radius turns it by a radian, the near side following the mouse.
    const double r = std::max(1.0, radius());
    // Each move is applied to the turn at the press and not to the current one, so rounding does
    // not build up. With a radius of 197.6, a drag of 98.8 pixels to the right turns the sphere by
    // half a radian.
    setTurn(aboutX(d.y() / r) * (aboutY(d.x() / r) * pressTurn));
}

// A direction is emitted only for a plain click on the disc; the release after a drag or a double
// click is used up here.
void PhasePortrait::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed) return;
    pressed = false;
    if (dragging || swallowRelease) {
        swallowRelease = false;
        return;
    }
    Vector3 d;
    if (directionAt(positionOf(event), d)) emit momentumDirectionPicked(d);
}

// Qt delivers press, release, double click, release. The first release has already picked the
// point under the mouse, and a pole found here then replaces that pick.
void PhasePortrait::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    // The release that ends the double click is not a click of its own.
    pressed = true;
    swallowRelease = true;
    int bestAxis = -1, bestSign = 1;
    // Starting from the pick distance makes it the limit: a pole farther away never qualifies, and
    // each closer one narrows the search. Poles behind the sphere are passed over.
    double best = kPolePickPx;
    for (int a = 0; a < 3; ++a)
        for (int sign : {1, -1}) {
            Vector3 d{0, 0, 0};
            d[a] = sign;
            bool front;
            const QPointF at = project(d, &front);
            const double dist = std::hypot(at.x() - positionOf(event).x(), at.y() - positionOf(event).y());
            if (front && dist <= best) {
                best = dist;
                bestAxis = a;
                bestSign = sign;
            }
        }
    if (bestAxis >= 0) emit momentumDirectionPicked(kvelta::nearPoleDirection(bestAxis, bestSign, kPoleTilt));
}

// Samples are still taken in while the window is hidden, so the first tick after showing must
// repaint.
void PhasePortrait::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    changed = true;
    repaintTimer->start();
}

void PhasePortrait::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    repaintTimer->stop();
}

// The signal is sent for a close, not for a mere hide(), so a listener can tell the two apart.
void PhasePortrait::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void PhasePortrait::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
