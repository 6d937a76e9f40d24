// SPDX-License-Identifier: GPL-3.0-or-later
// The view on the toolkit's framebuffer-backed GL widget: the synchronous repaint a tick relies
// on, image exports of any square size rendered off screen, the compatibility context the
// fixed-function drawing needs, and the sphere's texture as it has always been made.
#include <QtTest>

#include <QOpenGLContext>

#include <cmath>

#include "glframe.h"
#include "glmath.h"
#include "glwidget.h"

using namespace glframe;

namespace {

const QColor kBackground(0, 0, 128);

GLWidget *makeView(const char *objectFile, const QString &textureFile, int w, int h, bool show = true)
{
    auto *view = new GLWidget(objectFile, textureFile);
    view->backgroundColor = kBackground;
    view->Ix = view->Iy = view->Iz = view->Imin = 1;
    view->drawEllipsoid = true;
    view->drawLines = false;
    view->resize(w, h);
    if (!show) return view;
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) {
        delete view;
        return nullptr;
    }
    return view;
}

// Extent of the scene in drawing units from the centre of a square picture whose side spans
// the cube -1..1: how far the pixels that are not background reach left, right, up and down.
struct Reach {
    double left = 0, right = 0, up = 0, down = 0;
};

Reach reachOf(const QImage &img, int side, QPoint origin = QPoint())
{
    Reach r;
    const double half = side / 2.0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) == kBackground) continue;
            const double ux = (origin.x() + x + 0.5 - half) / half;
            const double uy = (half - (origin.y() + y + 0.5)) / half;
            r.left = qMax(r.left, -ux);
            r.right = qMax(r.right, ux);
            r.up = qMax(r.up, uy);
            r.down = qMax(r.down, -uy);
        }
    return r;
}

QString describe(const Reach &r)
{
    return QString("left %1 right %2 up %3 down %4").arg(r.left).arg(r.right).arg(r.up).arg(r.down);
}

bool allOpaque(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 255) return false;
    return true;
}

} // namespace

class TestGLView : public QObject
{
    Q_OBJECT

private:
    GLWidget *view = nullptr; // 300 × 200: wider than high, so an export's square differs from it

private slots:
    void initTestCase()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR)));
        view = makeView("cylinder.obj", QString(), 300, 200);
        QVERIFY(view);
    }
    void cleanupTestCase() { delete view; }
    void cleanup() { saveLastFrameOnFailure(); }

    void init()
    {
        view->pause();
        view->zoom = 0.7f;
        view->drawEllipsoid = true;
        view->drawLines = false;
        view->iterPerFrame = 1000;
        view->omegaX = view->omegaY = view->omegaZ = 0;
        view->kx = view->ky = view->kz = 0;
        glmath::toArray(glmath::identity(), view->bodyMatrix);
        glmath::toArray(glmath::identity(), view->viewMatrix);
        view->freeMemoryOfDrawLines();
        view->backgroundColor = kBackground;
        view->changeBackgroundColor();
        view->updateGL();
    }

    // When the tick returns, its frame lies in the view's framebuffer: the next tick, a key or
    // a read-back sees it, and the paint that later puts it on screen records nothing more.
    void tickPaintsBeforeReturning()
    {
        view->drawLines = true;
        view->drawY = true;
        view->omegaZ = 2.0;
        const int end = view->yLinesEnd;
        // A colour the view has not painted yet: only a paint after this point can show it.
        const QColor marker(0, 96, 0);
        view->backgroundColor = marker;
        view->changeBackgroundColor();
        QCOMPARE(view->grabFrameBuffer().pixelColor(1, 1), kBackground);

        QVERIFY(QMetaObject::invokeMethod(view, "rotate"));
        QCOMPARE(view->grabFrameBuffer().pixelColor(1, 1), marker);
        QCOMPARE(view->yLinesEnd, end + 3);
        // The point recorded is the body's y axis after this tick's turn.
        QCOMPARE(view->yLines[end - 2], -view->bodyMatrix[4]);
        QVERIFY(view->bodyMatrix[4] != 0.0);

        // Showing the frame on screen paints nothing again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(view->yLinesEnd, end + 3);

        // Each tick of the running timer: one paint, one point.
        view->animate();
        QTRY_VERIFY(view->yLinesEnd >= end + 3 * 4);
        view->pause();
        QCOMPARE((view->yLinesEnd - end) % 3, 0);
        QCOMPARE(view->frameCount > 0, true);
    }

    // A view that was hidden again paints afresh when it returns, with what changed meanwhile.
    void hiddenViewRepaintsWhenShown()
    {
        QScopedPointer<GLWidget> v(makeView("cylinder.obj", QString(), 200, 200));
        QVERIFY(v);
        v->drawEllipsoid = false;
        const double reach = reachOf(frame(v.data()), 200).right; // the red arrow of the triad
        QVERIFY(reach > 0.2);
        v->hide();
        v->updateGL();
        v->zoom = 0.2f;
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.data()));
        QTRY_VERIFY(reachOf(v->grabFrameBuffer(), 200).right < reach / 2);
    }

    void exportSizes_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("smaller, odd") << 97;
        QTest::newRow("odd") << 333;
        QTest::newRow("larger than the view, odd") << 641;
        QTest::newRow("much larger") << 1500;
    }

    // The export is a square of the size asked for, framed like a square view of that size:
    // the scene reaches as far in drawing units as on screen, opaque everywhere.
    void exportSizes()
    {
        QFETCH(int, side);
        const QImage before = frame(view);
        // On screen the 300-pixel square viewport is centred on the 200-pixel height.
        const Reach screen = reachOf(before, 300, QPoint(0, 50));

        const QImage img = view->renderImage(side, side);
        QCOMPARE(img.size(), QSize(side, side));
        QVERIFY(allOpaque(img));
        QCOMPARE(img.pixelColor(0, 0), kBackground);
        QCOMPARE(img.pixelColor(side - 1, side - 1), kBackground);
        const Reach out = reachOf(img, side);
        const double slack = 2 * (2.0 / 300 + 2.0 / side); // two pixels at either size
        // Across, the screen shows the whole cube; up and down it is cut off at 2/3, where the
        // export shows the green arrow as long as the red one and the ellipsoid whole.
        QVERIFY2(std::fabs(out.left - screen.left) < slack && std::fabs(out.right - screen.right) < slack
                     && std::fabs(out.up - screen.right) < slack && std::fabs(out.down - screen.left) < slack,
                 qPrintable(describe(out) + " against " + describe(screen)));

        // The view on screen keeps its own size and framing.
        QCOMPARE(frame(view), before);
        // The compatibility call gives the same picture.
        QCOMPARE(view->renderPixmap(side, side, false).toImage().convertToFormat(QImage::Format_ARGB32), img);
    }

    // Too large for the driver: a null image, no crash, and the view goes on.
    void exportBeyondTheDriver()
    {
        view->makeCurrent();
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        QVERIFY(maxSize > 0);
        QVERIFY(view->renderImage(maxSize + 1, maxSize + 1).isNull());
        const QImage after = frame(view);
        QVERIFY(after.pixelColor(150, 100) != kBackground);
    }

    // A view never shown has no context of its own yet: the export makes one for itself, gives
    // the picture a shown view gives, and the view later paints normally.
    void exportFromAViewNeverShown()
    {
        QScopedPointer<GLWidget> hidden(makeView("cylinder.obj", QString(), 300, 200, false));
        const QImage img = hidden->renderImage(257, 257);
        QCOMPARE(img, view->renderImage(257, 257));
        hidden->show();
        QVERIFY(QTest::qWaitForWindowExposed(hidden.data()));
        QCOMPARE(frame(hidden.data()), frame(view));
    }

    // The fixed-function drawing needs a context with the legacy functions, asked for by the
    // view and checked by the start-up test; a core profile is recognised as lacking them.
    void compatibilityContext()
    {
        QCOMPARE(view->format().profile(), QSurfaceFormat::CompatibilityProfile);
        QVERIFY(view->format().depthBufferSize() >= 24);
        QOpenGLContext *ctx = view->context();
        QVERIFY(ctx);
        const QSurfaceFormat f = ctx->format();
        const int version = f.majorVersion() * 10 + f.minorVersion();
        QVERIFY2(version < 31 || f.profile() == QSurfaceFormat::CompatibilityProfile
                     || ctx->hasExtension("GL_ARB_compatibility"),
                 qPrintable(QString("OpenGL %1.%2").arg(f.majorVersion()).arg(f.minorVersion())));
        QVERIFY(!ctx->isOpenGLES());
        QCOMPARE(GLWidget::legacyGLProblem(), QString());

        QSurfaceFormat core = GLWidget::requiredFormat();
        core.setVersion(3, 3);
        core.setProfile(QSurfaceFormat::CoreProfile);
        const QString problem = GLWidget::legacyGLProblem(core);
        QVERIFY2(problem.startsWith("The graphics driver offers no OpenGL with the legacy functions"),
                 qPrintable(problem));
    }

    // The sphere's texture: RGB inside, linear filtering both ways, a single level (no mipmaps).
    void textureFilteringAndLevels()
    {
        QTemporaryDir dir;
        QImage tex(40, 24, QImage::Format_RGB32); // not a power of two: used as it is
        tex.fill(qRgb(250, 200, 40));
        const QString path = dir.filePath("plain.png");
        QVERIFY(tex.save(path));
        QScopedPointer<GLWidget> sphere(makeView("", path, 200, 200));
        QVERIFY(sphere);
        frame(sphere.data());
        sphere->makeCurrent();
        // The toolkit's own textures in the share group have the view's size.
        GLuint id = 0;
        GLint width = 0, height = 0;
        for (GLuint i = 1; i <= 4000 && !id; ++i) {
            if (!glIsTexture(i)) continue;
            glBindTexture(GL_TEXTURE_2D, i);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            if (width != sphere->width()) id = i;
        }
        QVERIFY(id);
        GLint minFilter = 0, magFilter = 0, level1 = -1, red = 0, alpha = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
        glBindTexture(GL_TEXTURE_2D, 0);
        QCOMPARE(minFilter, GLint(GL_LINEAR));
        QCOMPARE(magFilter, GLint(GL_LINEAR));
        QCOMPARE(QSize(width, height), QSize(40, 24));
        QVERIFY(red > 0);
        QCOMPARE(alpha, 0);
        QCOMPARE(level1, 0);
    }
};

QTEST_MAIN(TestGLView)
#include "tst_glview.moc"
