// SPDX-License-Identifier: GPL-3.0-or-later
// Real frames of the view, read back pixel by pixel: background, body, triad, ellipsoid,
// the plain and the textured sphere, and the viewport of non-square views.
#include <QtTest>

#include <cmath>

#include "glframe.h"
#include "glmath.h"
#include "glwidget.h"
#include "rigidbody.h"

using glmath::Mat;
using namespace glframe;

namespace {

const int kSide = 400; // the square views below: one drawing unit is kSide / 2 pixels
const double kPx = kSide / 2.0;
const QColor kBackground(0, 0, 128);

// Extents, in pixels from the centre, of the pixels that differ from ref (or from the colour bg).
struct Extent {
    int left = -1, right = -1, up = -1, down = -1;
};

template <typename Differs>
Extent extentWhere(const QImage &img, Differs differs)
{
    Extent e;
    const int cx = img.width() / 2, cy = img.height() / 2;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!differs(x, y)) continue;
            e.left = qMax(e.left, cx - x);
            e.right = qMax(e.right, x + 1 - cx);
            e.up = qMax(e.up, cy - y);
            e.down = qMax(e.down, y + 1 - cy);
        }
    return e;
}

Extent extentOf(const QImage &img, const QColor &bg)
{
    return extentWhere(img, [&](int x, int y) { return img.pixelColor(x, y) != bg; });
}

Extent extentOfChange(const QImage &with, const QImage &without)
{
    return extentWhere(with, [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); });
}

QString describe(const Extent &e)
{
    return QString("left %1 right %2 up %3 down %4").arg(e.left).arg(e.right).arg(e.up).arg(e.down);
}

// Expected extent in pixels for a length in drawing units; a pixel of slack for rasterisation.
bool near(int pixels, double units)
{
    return std::fabs(pixels - units * kPx) <= 2.5;
}

GLWidget *showView(const char *objectFile, const QString &textureFile, int w, int h)
{
    return glframe::showView(objectFile, textureFile, w, h, kBackground);
}

} // namespace

class TestRenderer : public QObject
{
    Q_OBJECT

private:
    GLWidget *view = nullptr; // the cylinder body of the program, square

    void setMoments(double ix, double iy, double iz)
    {
        view->Ix = ix;
        view->Iy = iy;
        view->Iz = iz;
        view->Imin = kvelta::smallestMoment(ix, iy, iz);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR)));
        view = showView("cylinder.obj", QString(), kSide, kSide);
        QVERIFY(view);
        QCOMPARE(view->size(), QSize(kSide, kSide));
    }
    void cleanupTestCase() { delete view; }
    void cleanup() { saveLastFrameOnFailure(); }

    void init()
    {
        view->zoom = 0.7f;
        view->drawEllipsoid = false;
        setMoments(1, 1, 1);
        glmath::toArray(glmath::identity(), view->bodyMatrix);
        glmath::toArray(glmath::identity(), view->viewMatrix);
        view->backgroundColor = kBackground;
        view->changeBackgroundColor();
    }

    void backgroundBodyAndTriad_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("dark blue") << QColor(0, 0, 128);
        QTest::newRow("black") << QColor(0, 0, 0);
        QTest::newRow("pale yellow") << QColor(250, 240, 160);
    }

    void backgroundBodyAndTriad()
    {
        QFETCH(QColor, background);
        view->backgroundColor = background;
        view->changeBackgroundColor();
        const QImage img = frame(view);

        for (const QPoint &p : {QPoint(0, 0), QPoint(kSide - 1, 0), QPoint(0, kSide - 1), QPoint(kSide - 1, kSide - 1)})
            QCOMPARE(img.pixelColor(p), background);
        // The grey cylinder (radius 0.35, height 1, times zoom 0.7) at the centre.
        for (const QPointF &p : {QPointF(0, 0), QPointF(-0.2, 0.3), QPointF(-0.2, -0.3)}) {
            const QColor c = at(img, p.x(), p.y());
            QVERIFY2(hue(c) == 'n' && c != background, qPrintable(c.name()));
        }
        QCOMPARE(at(img, -0.3, 0), background);
        QCOMPARE(at(img, 0, -0.4), background);
        // Identity: the body's Y axis (green) points up on the screen, X (red) to the right.
        QCOMPARE(hue(at(img, 0, 0.5)), 'g');
        QCOMPARE(hue(at(img, 0.5, 0)), 'r');
        QCOMPARE(at(img, -0.5, 0), background);
        QCOMPARE(at(img, 0, -0.5), background);
    }

    void viewport_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("viewport"); // x, y, width, height as the GL reports them

        QTest::newRow("800x600") << QSize(800, 600) << QRect(0, -100, 800, 800);
        QTest::newRow("300x800") << QSize(300, 800) << QRect(-250, 0, 800, 800);
        QTest::newRow("301x800, halves towards zero") << QSize(301, 800) << QRect(-249, 0, 800, 800);
        QTest::newRow("800x301") << QSize(800, 301) << QRect(0, -249, 800, 800);
        QTest::newRow("square") << QSize(250, 250) << QRect(0, 0, 250, 250);
    }

    void viewport()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, viewport);
        QScopedPointer<GLWidget> sized(showView("", QString(), size.width(), size.height()));
        QVERIFY(sized);
        QTRY_COMPARE(sized->size(), size);
        const QImage img = frame(sized.data());
        GLint vp[4] = {0, 0, 0, 0};
        sized->makeCurrent();
        glGetIntegerv(GL_VIEWPORT, vp);
        QCOMPARE(QRect(vp[0], vp[1], vp[2], vp[3]), viewport);

        // The drawing cube stays centred: the sphere (radius 0.35 of the larger side's half)
        // sits in the middle and is round.
        const Extent e = extentOf(img, kBackground);
        const double r = 0.35 * viewport.width() / 2;
        QVERIFY2(std::fabs(e.left - r) <= 2.5 && std::fabs(e.down - r) <= 2.5, qPrintable(describe(e)));
        QCOMPARE(hue(img.pixelColor(size.width() / 2, size.height() / 2)), 'n');
    }

    void ellipsoidAxes_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<double>("sz");
        QTest::addColumn<float>("zoom");

        QTest::newRow("sphere") << 1.0 << 1.0 << 1.0 << 1.0 << 1.0 << 1.0 << 0.7f;
        QTest::newRow("1 2 4") << 1.0 << 2.0 << 4.0 << 1.0 << std::sqrt(0.5) << 0.5 << 0.7f;
        QTest::newRow("4 2 1") << 4.0 << 2.0 << 1.0 << 0.5 << std::sqrt(0.5) << 1.0 << 0.7f;
        QTest::newRow("3 3 3, scaled moments") << 3.0 << 3.0 << 3.0 << 1.0 << 1.0 << 1.0 << 0.7f;
        // The ellipsoid ignores zoom.
        QTest::newRow("1 2 4, zoom 0.4") << 1.0 << 2.0 << 4.0 << 1.0 << std::sqrt(0.5) << 0.5 << 0.4f;
        QTest::newRow("1 2 4, zoom 0.9") << 1.0 << 2.0 << 4.0 << 1.0 << std::sqrt(0.5) << 0.5 << 0.9f;
    }

    void ellipsoidAxes()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(double, sz);
        QFETCH(float, zoom);
        setMoments(ix, iy, iz);
        view->zoom = zoom;
        QCOMPARE(view->ellipsoidScale(ix), sx);
        QCOMPARE(view->ellipsoidScale(iy), sy);
        QCOMPARE(view->ellipsoidScale(iz), sz);

        // What the ellipsoid adds to the picture: body X across the screen, body Y up.
        view->drawEllipsoid = true;
        const QImage with = frame(view);
        view->drawEllipsoid = false;
        const QImage without = frame(view);
        const Extent e = extentOfChange(with, without);
        QVERIFY2(near(e.left, 0.65 * sx) && near(e.right, 0.65 * sx), qPrintable(describe(e)));
        QVERIFY2(near(e.up, 0.65 * sy) && near(e.down, 0.65 * sy), qPrintable(describe(e)));

        // Turned a quarter about the screen's Y axis, body Z lies across the screen.
        glmath::toArray(glmath::rotation(90, 0, 1, 0), view->viewMatrix);
        view->drawEllipsoid = true;
        const QImage withZ = frame(view);
        view->drawEllipsoid = false;
        const QImage withoutZ = frame(view);
        const Extent ez = extentOfChange(withZ, withoutZ);
        QVERIFY2(near(ez.left, 0.65 * sz) && near(ez.right, 0.65 * sz), qPrintable(describe(ez)));
        QVERIFY2(near(ez.up, 0.65 * sy), qPrintable(describe(ez)));
    }

    // The ellipsoid keeps its nearer half (front faces culled in this mirrored view) and lays it
    // translucently over the body: the body's pixels turn lighter. With the farther half the
    // body would hide it and nothing over the body would change.
    void ellipsoidLiesOverTheBody()
    {
        const QImage without = frame(view);
        view->drawEllipsoid = true;
        const QImage with = frame(view);
        // On the body, clear of the triad, and on the background inside the ellipsoid.
        for (const QPointF &p : {QPointF(0.15, -0.25), QPointF(-0.15, 0.2), QPointF(0.45, 0.3)}) {
            const QColor a = at(without, p.x(), p.y()), b = at(with, p.x(), p.y());
            QVERIFY2(b.red() > a.red() + 10 && b.green() > a.green() + 10 && b.blue() > a.blue() - 2,
                     qPrintable(QString("at %1,%2: %3 -> %4").arg(p.x()).arg(p.y()).arg(a.name(), b.name())));
        }
        QCOMPARE(at(with, 0.9, 0.9), kBackground); // outside it, nothing
    }

    void zoomScalesBodyAndTriad_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::newRow("0.7") << 0.7f;
        QTest::newRow("0.45") << 0.45f;
        QTest::newRow("0.9") << 0.9f;
    }

    void zoomScalesBodyAndTriad()
    {
        QFETCH(float, zoom);
        view->zoom = zoom;
        const QImage img = frame(view);
        const Extent e = extentOf(img, kBackground);
        // Left and down: the cylinder (radius 0.35, half height 0.5); right and up: the arrow tips at 1.
        QVERIFY2(near(e.left, 0.35 * zoom) && near(e.down, 0.5 * zoom), qPrintable(describe(e)));
        QVERIFY2(near(e.right, 1.0 * zoom) && near(e.up, 1.0 * zoom), qPrintable(describe(e)));
    }

    void plainSphere()
    {
        // No mesh and no texture: a white sphere of radius 0.5, lit from the upper right.
        QScopedPointer<GLWidget> sphere(showView("", QString(), kSide, kSide));
        QVERIFY(sphere);
        const QImage img = frame(sphere.data());
        const Extent e = extentOf(img, kBackground);
        QVERIFY2(near(e.left, 0.5 * 0.7) && near(e.down, 0.5 * 0.7), qPrintable(describe(e)));
        const QColor lit = at(img, 0.2, 0.2), shaded = at(img, -0.2, -0.2);
        QCOMPARE(hue(lit), 'n');
        QCOMPARE(hue(shaded), 'n');
        // The global ambient light alone gives 0.4 of white; the light adds to the lit side.
        QVERIFY2(qAbs(shaded.red() - 102) <= 3, qPrintable(shaded.name()));
        QVERIFY2(lit.red() > shaded.red() + 60, qPrintable(lit.name()));
    }

    void textureRowsRunFromBottomToTop()
    {
        // First rows red, last rows blue.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage tex(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) tex.setPixel(x, y, y < 32 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        const QString path = dir.filePath("halves.png");
        QVERIFY(tex.save(path));

        QScopedPointer<GLWidget> sphere(showView("", path, kSide, kSide));
        QVERIFY(sphere);
        const QImage img = frame(sphere.data());
        // The image's first row lies at the body's -y pole: red below, blue above.
        QCOMPARE(hue(at(img, 0, -0.25)), 'r');
        QCOMPARE(hue(at(img, -0.2, -0.15)), 'r');
        QCOMPARE(hue(at(img, 0, 0.25)), 'b');
        QCOMPARE(hue(at(img, -0.2, 0.15)), 'b');

        // Turned upside down with the body, the colours follow it.
        glmath::toArray(glmath::rotation(180, 0, 0, 1), sphere->bodyMatrix);
        const QImage turned = frame(sphere.data());
        QCOMPARE(hue(at(turned, 0, -0.25)), 'b');
        QCOMPARE(hue(at(turned, 0, 0.25)), 'r');
    }

    void repaintKeepsMatrices()
    {
        // Values a float cannot hold: any round trip through the GL would show.
        const Mat body = glmath::rotation(37.123456789, 0.3, -1, 2);
        const Mat viewM = glmath::rotation(-71.987654321, 1, 1, 0.25);
        glmath::toArray(body, view->bodyMatrix);
        glmath::toArray(viewM, view->viewMatrix);
        view->localAngle = view->viewAngleX = view->viewAngleY = view->viewAngleZ = 0;
        view->resetBody = view->resetView = 0;
        for (int i = 0; i < 3; ++i) view->updateGL();
        for (int i = 0; i < 16; ++i) {
            QVERIFY2(view->bodyMatrix[i] == body[i], qPrintable(QString("body %1").arg(i)));
            QVERIFY2(view->viewMatrix[i] == viewM[i], qPrintable(QString("view %1").arg(i)));
        }
        QCOMPARE(view->resetBody, short(0));
        QCOMPARE(view->resetView, short(0));
    }
};

QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
