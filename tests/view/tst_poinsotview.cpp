// SPDX-License-Identifier: GPL-3.0-or-later
// Poinsot's construction in real frames of the view: the plane and the polhode appear where the
// geometry puts them, the herpolhode follows the motion, the ω arrow ends at the contact, and
// switching the construction off gives back the frame as it was.
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

#include "exactmotion.h"
#include "glframe.h"
#include "glwidget.h"
#include "poinsot.h"

using kvelta::Vector3;

namespace {

// Where a lab-frame point lands on screen: the view draws without a projection, so drawing space
// is the view matrix applied to the point, x and y of a square viewport as large as the larger side.
QPoint pixelOf(const GLWidget *view, const QImage &img, const Vector3 &lab)
{
    const double *m = view->viewMatrix;
    const double x = m[0] * lab[0] + m[4] * lab[1] + m[8] * lab[2];
    const double y = m[1] * lab[0] + m[5] * lab[1] + m[9] * lab[2];
    const int w = img.width(), h = img.height(), side = qMax(w, h);
    return QPoint((w - side) / 2 + int((x + 1) / 2 * side), (h - side) / 2 + int((1 - y) / 2 * side));
}

Vector3 toLab(const double *m, const Vector3 &v)
{
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2], m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2]};
}

// Whether some pixel within `reach` of p satisfies is.
bool anyNear(const QImage &img, const QPoint &p, int reach, const std::function<bool(const QColor &)> &is)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (img.rect().contains(q) && is(img.pixelColor(q))) return true;
        }
    return false;
}

bool allNear(const QImage &img, const QPoint &p, int reach, const std::function<bool(const QColor &)> &is)
{
    return !anyNear(img, p, reach, [&is](const QColor &c) { return !is(c); });
}

double distanceToSegment(const QPoint &p, const QPoint &a, const QPoint &b)
{
    const QPointF ab = b - a, ap = p - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? qBound(0.0, QPointF::dotProduct(ap, ab) / len2, 1.0) : 0.0;
    const QPointF d = ap - t * ab;
    return std::hypot(d.x(), d.y());
}

// Also where the translucent ellipsoid veils it.
bool isCyan(const QColor &c)
{
    return c.green() > c.red() + 40 && c.blue() > c.red() + 40;
}
bool isOrange(const QColor &c)
{
    return c.red() > 180 && c.green() > c.blue() + 50 && c.red() > c.green() + 40;
}
// The lit arrow is darker on its shaded side, and greyed behind the ellipsoid: magenta by
// proportion, not by level.
bool isMagenta(const QColor &c)
{
    return c.red() > 90 && c.red() > 1.5 * c.green() && c.blue() > 1.5 * c.green() && qAbs(c.red() - c.blue()) < 60;
}
bool isBlack(const QColor &c)
{
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}
// Black or the grey of the empty ellipsoid over black: nothing else drawn there.
bool isPlain(const QColor &c)
{
    return qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2 && c.red() < 100;
}

// The ground, the ellipsoid, the plane and its grid: nothing of a colour of its own.
bool isBackdrop(const QColor &c)
{
    if (isPlain(c)) return true;
    const int r = c.red(), g = c.green(), b = c.blue();
    return r < 150 && b >= r && b - r < 45 && g >= r - 3 && g - r < 30;
}

} // namespace

class TestPoinsotView : public QObject
{
    Q_OBJECT

private:
    GLWidget *view = nullptr;

    kvelta::PoinsotFrame geometry() const
    {
        return kvelta::poinsotFrame({view->Ix, view->Iy, view->Iz}, view->Imin,
                                    {view->omegaX, view->omegaY, view->omegaZ},
                                    kvelta::rotationFromBodyMatrix(view->bodyMatrix));
    }
    void tick(int n)
    {
        for (int i = 0; i < n; ++i) QVERIFY(QMetaObject::invokeMethod(view, "rotate"));
    }

private slots:
    void init()
    {
        view = glframe::showDataView(480, 480);
        if (!view) QSKIP("no data folder or no window");
        glframe::loadMoments(view, 1, 2, 3);
        // L mostly along the line of sight, so that the plane faces the viewer; the body turned a
        // little, so that no axis is seen end on.
        view->omegaX = 0.5;
        view->omegaY = 0.4;
        view->omegaZ = 1.0;
        view->viewAngleX = 20;
        view->viewAngleY = -15;
        glframe::frame(view);
        view->viewAngleX = view->viewAngleY = 0;
        view->iterPerFrame = 100;
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        delete view;
        view = nullptr;
    }

    // Off by default and the body shown; switching the construction on and off again gives back
    // the same frame to the pixel, with and without the translucent ellipsoid.
    void offGivesBackTheFrame()
    {
        QVERIFY(!view->drawPoinsot);
        QVERIFY(view->drawBody);
        for (bool ellipsoid : {true, false}) {
            view->drawEllipsoid = ellipsoid;
            const QImage before = glframe::frame(view);
            view->drawPoinsot = true;
            const QImage on = glframe::frame(view);
            QVERIFY(on != before);
            view->drawPoinsot = false;
            const QImage after = glframe::frame(view);
            QVERIFY(after == before);
        }
    }

    // The plane: tinted inside its square where nothing else is drawn, black beyond its edge; the
    // polhode: cyan along the curve the geometry gives, on the ellipsoid, turned with the body.
    void planeAndPolhodeWhereTheGeometrySays()
    {
        view->drawBody = false;
        const QImage off = glframe::frame(view);
        view->drawPoinsot = true;
        const QImage on = glframe::frame(view);
        const kvelta::PoinsotFrame f = geometry();
        QVERIFY(f.valid);

        const double half = std::max(1.25 * kvelta::herpolhodeRadius({1, 2, 3}, f) + 0.08, 0.45);
        auto onPlane = [&f](double a, double b) {
            return Vector3{f.planeCentre[0] + a * f.planeU[0] + b * f.planeV[0],
                           f.planeCentre[1] + a * f.planeU[1] + b * f.planeV[1],
                           f.planeCentre[2] + a * f.planeU[2] + b * f.planeV[2]};
        };
        int inside = 0;
        // Between grid lines (every fifth of the half side), inside and outside the square.
        for (double a : {-0.9, 0.9})
            for (double b : {-0.9, -0.3, 0.3, 0.9}) {
                const QPoint in = pixelOf(view, on, onPlane(a * half, b * half));
                if (!allNear(off, in, 2, isBlack)) continue; // the ellipsoid or an arrow is there
                ++inside;
                const QColor c = on.pixelColor(in);
                QVERIFY2(!isBlack(c) && c.blue() > c.red(),
                         qPrintable(QString("plane at (%1, %2): %3").arg(a).arg(b).arg(c.name())));
                const QPoint out = pixelOf(view, on, onPlane(a * 1.15 * half, b * 1.15 * half));
                if (allNear(off, out, 2, isBlack)) QVERIFY(isBlack(on.pixelColor(out)));
            }
        QVERIFY2(inside >= 4, qPrintable(QString::number(inside)));

        const std::vector<Vector3> poly = kvelta::polhode({1, 2, 3}, f, 64);
        const QPoint origin = pixelOf(view, on, {0, 0, 0}), tip = pixelOf(view, on, f.contactLab);
        int probed = 0;
        for (const Vector3 &x : poly) {
            const QPoint p = pixelOf(view, on, toLab(view->bodyMatrix, x));
            if (!allNear(off, p, 3, isPlain)) continue;           // an arrow of the triad
            if (distanceToSegment(p, origin, tip) < 10) continue; // the ω arrow, drawn with the construction
            ++probed;
            QVERIFY2(anyNear(on, p, 2, isCyan), qPrintable(QString("polhode at %1, %2").arg(p.x()).arg(p.y())));
        }
        QVERIFY2(probed >= 16, qPrintable(QString::number(probed)));
    }

    // The herpolhode: the contact points recorded frame by frame as the body moves, drawn on the
    // plane wherever nothing nearer covers them; cleared with the traces.
    void herpolhodeFollowsTheMotion()
    {
        view->drawBody = false;
        view->drawPoinsot = true;
        // Near the intermediate axis: a wide herpolhode.
        view->omegaX = 0.3;
        view->omegaY = 1.0;
        view->omegaZ = 0.4;
        view->timeStep = 0.05;
        QVector<Vector3> contacts;
        for (int i = 0; i < 120; ++i) {
            tick(1);
            contacts.append(geometry().contactLab);
        }
        QVERIFY(view->herpolhode.count() > 50);
        const QImage on = glframe::frame(view);
        // The same frame without the trail: what the trail may cover.
        kvelta::HerpolhodeTrail kept = view->herpolhode;
        view->herpolhode.clear();
        const QImage bare = glframe::frame(view);
        view->herpolhode = kept;
        glframe::lastFrame() = on; // the frame to look at if this fails
        int probed = 0;
        for (int i = 0; i < contacts.size(); i += 4) {
            const QPoint p = pixelOf(view, on, contacts[i]);
            if (!allNear(bare, p, 3, isBackdrop)) continue; // the polhode, an arrow
            ++probed;
            QVERIFY2(anyNear(on, p, 2, isOrange), qPrintable(QString("contact %1").arg(i)));
        }
        QVERIFY2(probed >= 8, qPrintable(QString::number(probed)));
        view->freeMemoryOfDrawLines();
        QCOMPARE(view->herpolhode.count(), 0);
    }

    // The ω arrow ends at the contact point with the construction on, at its own length without.
    // Seen across: ω in the screen's plane.
    void omegaArrowEndsAtTheContact()
    {
        view->drawBody = false;
        view->drawVectors = true;
        view->omegaAtStart = 0; // unit length
        view->resetBody = view->resetView = 1;
        view->omegaX = 1;
        view->omegaY = 0.3;
        view->omegaZ = 0;
        glframe::frame(view);
        const kvelta::PoinsotFrame f = geometry();
        const double len = std::hypot(f.contactLab[0], f.contactLab[1]);
        QVERIFY(len > 0.5 && len < 0.8); // shorter than the unit arrow, long enough to measure
        auto along = [&f](double k) { return Vector3{f.contactLab[0] * k, f.contactLab[1] * k, 0}; };
        const QImage plain = glframe::frame(view);
        QVERIFY(anyNear(plain, pixelOf(view, plain, along(0.5 * (1 + 1 / len))), 2, isMagenta));
        view->drawPoinsot = true;
        const QImage on = glframe::frame(view);
        // Up to the contact, and not beyond it.
        QVERIFY(anyNear(on, pixelOf(view, on, along(0.8)), 2, isMagenta));
        QVERIFY(!anyNear(on, pixelOf(view, on, along(1.15)), 2, isMagenta));
        QVERIFY(!anyNear(on, pixelOf(view, on, along(0.5 * (1 + 1 / len))), 2, isMagenta));
    }

    // The image export draws the construction as the screen does.
    void exportHasTheConstruction()
    {
        view->drawPoinsot = true;
        const QImage screen = glframe::frame(view);
        const QImage image = view->renderImage(view->width(), view->height());
        QCOMPARE(image.size(), screen.size());
        int differ = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixel(x, y) != screen.pixel(x, y)) ++differ;
        QVERIFY2(differ < image.width() * image.height() / 9 / 100, qPrintable(QString::number(differ)));
    }
};

QTEST_MAIN(TestPoinsotView)
#include "tst_poinsotview.moc"
