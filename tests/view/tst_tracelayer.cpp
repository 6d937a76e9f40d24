// SPDX-License-Identifier: GPL-3.0-or-later
// The traces drawn frame by frame into the view's off-screen layer must give the very frame that
// a fresh view draws in one go from the same members and buffers, whatever happened in between:
// navigation, resizes, line width, cleared or switched traces, direct writes, image exports.
#include <QtTest>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstring>
#include <functional>

#include "glframe.h"
#include "glmath.h"
#include "glwidget.h"

namespace {

const QColor kBackground(20, 20, 60);

GLWidget *showView(QSize size, QPoint at)
{
    auto *view = new GLWidget("cylinder.obj", QString());
    view->backgroundColor = kBackground;
    // A body that tumbles about its intermediate axis: the traces wander, cross each other and
    // themselves, and pass behind and before the body.
    view->Ix = 1;
    view->Iy = 2;
    view->Iz = 3;
    view->Imin = 1;
    view->kx = GLWidget::eulerCoefficient(view->Iz, view->Iy, view->Ix);
    view->ky = GLWidget::eulerCoefficient(view->Ix, view->Iz, view->Iy);
    view->kz = GLWidget::eulerCoefficient(view->Iy, view->Ix, view->Iz);
    view->omegaX = 0.3;
    view->omegaY = 6;
    view->omegaZ = 0.4;
    view->timeStep = 0.02;
    view->iterPerFrame = 20;
    view->drawEllipsoid = true;
    view->drawLines = false;
    view->drawX = view->drawY = view->drawZ = true;
    view->move(at);
    view->resize(size);
    return glframe::shown(view);
}

// One paint, read back before any swap.
QImage paintOnce(GLWidget *view)
{
    view->makeCurrent();
    view->paintGL();
    glFinish();
    return view->grabFrameBuffer();
}

// Runs the simulation on its own timer until each switched-on trace has grown by some points.
bool run(GLWidget *view, int frames)
{
    const int target = view->frameCount + frames;
    view->animate();
    const bool ok = QTest::qWaitFor([&] { return view->frameCount >= target; }, 20000);
    view->pause();
    return ok;
}

int countDiffering(const QImage &a, const QImage &b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

class TestTraceLayer : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<GLWidget> view;

    // The frame that a fresh view draws in one paint, straight to the screen as without a layer,
    // from a copy of the members and buffers of the running view; then the running view's own
    // next paint, which records the same point. Both must be the same to the pixel.
    void compareWithFresh()
    {
        QScopedPointer<GLWidget> fresh(showView(view->size(), view->pos() + QPoint(450, 0)));
        QVERIFY(fresh);
        QTRY_COMPARE(fresh->size(), view->size());
        fresh->traceLayer().enabled = false;
        std::memcpy(fresh->bodyMatrix, view->bodyMatrix, sizeof view->bodyMatrix);
        std::memcpy(fresh->viewMatrix, view->viewMatrix, sizeof view->viewMatrix);
        fresh->zoom = view->zoom;
        fresh->drawEllipsoid = view->drawEllipsoid;
        fresh->drawLines = view->drawLines;
        fresh->drawX = view->drawX;
        fresh->drawY = view->drawY;
        fresh->drawZ = view->drawZ;
        fresh->backgroundColor = view->backgroundColor;
        fresh->changeBackgroundColor();
        fresh->lineWidth = view->lineWidth;
        fresh->changeLineWidth();
        const double *from[3] = {view->xLines, view->yLines, view->zLines};
        double *to[3] = {fresh->xLines, fresh->yLines, fresh->zLines};
        const int ends[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
        for (int t = 0; t < 3; ++t) std::memcpy(to[t], from[t], sizeof(double) * std::size_t(ends[t] - 2));
        fresh->xLinesEnd = ends[0];
        fresh->yLinesEnd = ends[1];
        fresh->zLinesEnd = ends[2];

        const QImage expected = paintOnce(fresh.data());
        const QImage got = paintOnce(view.data());
        QCOMPARE(view->xLinesEnd, fresh->xLinesEnd);
        const int differing = countDiffering(got, expected);
        if (differing != 0) {
            for (int y = 0, shown = 0; y < got.height() && shown < 10; ++y)
                for (int x = 0; x < got.width() && shown < 10; ++x)
                    if (got.pixel(x, y) != expected.pixel(x, y)) {
                        qInfo("at %d,%d: %s, expected %s", x, y, qPrintable(got.pixelColor(x, y).name()),
                              qPrintable(expected.pixelColor(x, y).name()));
                        ++shown;
                    }
            expected.save(QDir::temp().filePath("kvelta-layer-expected.png"));
            glframe::lastFrame() = got;
        }
        QCOMPARE(differing, 0);
        // Not a blank picture: the traces are there.
        int coloured = 0;
        for (int y = 0; y < got.height(); y += 2)
            for (int x = 0; x < got.width(); x += 2) {
                const char h = glframe::hue(got.pixelColor(x, y));
                coloured += h == 'r' || h == 'g' || h == 'b';
            }
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    }

    // Frames with nothing changed but the newest points are drawn into the layer segment by
    // segment, without a full redraw.
    void verifyIncremental()
    {
        kvelta::TraceLayer &layer = view->traceLayer();
        // The frame of a change is drawn straight to the screen, the one after it fills the layer.
        view->updateGL();
        view->updateGL();
        const int full = layer.fullRedraws();
        const long long segments = layer.segmentsDrawn();
        QVERIFY(run(view.data(), 20));
        QVERIFY(layer.holdsGLObjects());
        QCOMPARE(layer.fullRedraws(), full);
        const long long added = layer.segmentsDrawn() - segments;
        QVERIFY2(added >= 20 && added <= 3 * 40, qPrintable(QString::number(added)));
    }

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR))); }

    void init()
    {
        view.reset(showView(QSize(420, 300), QPoint(0, 0)));
        QVERIFY(view);
        QTRY_COMPARE(view->size(), QSize(420, 300));
        view->lineWidth = 2;
        view->changeLineWidth();
        view->drawLines = true;
        QVERIFY(run(view.data(), 150));
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        view.reset();
    }

    void incrementalEqualsFull_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("running") << "none";
        QTest::newRow("navigation key") << "key";
        QTest::newRow("drag") << "drag";
        QTest::newRow("resize") << "resize";
        QTest::newRow("line width") << "width";
        QTest::newRow("X trace cleared") << "clearX";
        QTest::newRow("Y trace off and on") << "toggleY";
        QTest::newRow("all traces cleared") << "clearAll";
        QTest::newRow("view matrix written") << "viewMatrix";
        QTest::newRow("background written") << "background";
        QTest::newRow("trace end shortened") << "shorter";
        QTest::newRow("trace end lengthened") << "longer";
        QTest::newRow("image export") << "export";
    }

    void incrementalEqualsFull()
    {
        QFETCH(QString, change);
        verifyIncremental();
        if (change == "key") {
            view->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(view.data()));
            QTest::mouseClick(view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QTRY_VERIFY(view->hasFocus());
            QTest::keyClick(view.data(), Qt::Key_X);
            QTest::keyClick(view.data(), Qt::Key_Left);
        } else if (change == "drag") {
            QTest::mousePress(view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            const QPoint to(130, 90);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view.data(), &move);
            QTest::mouseRelease(view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
        } else if (change == "resize") {
            view->resize(300, 380);
            QTRY_COMPARE(view->size(), QSize(300, 380));
            // The frame that sees the new size draws straight to the screen, the next remakes the layer.
            view->updateGL();
            view->updateGL();
            QCOMPARE(view->traceLayer().width(), 300);
            QCOMPARE(view->traceLayer().height(), 380);
        } else if (change == "width") {
            view->lineWidth = 1;
            view->changeLineWidth();
        } else if (change == "clearX") {
            view->freeMemoryOfDrawXLines();
        } else if (change == "toggleY") {
            view->drawY = false;
            view->freeMemoryOfDrawYLines();
            view->updateGL();
            QVERIFY(run(view.data(), 10));
            view->drawY = true;
        } else if (change == "clearAll") {
            view->drawLines = false;
            view->freeMemoryOfDrawLines();
            view->updateGL();
            view->drawLines = true;
        } else if (change == "viewMatrix") {
            glmath::toArray(glmath::rotation(25, 1, -1, 0.5), view->viewMatrix);
        } else if (change == "background") {
            view->backgroundColor = QColor(200, 190, 120);
            view->changeBackgroundColor();
        } else if (change == "shorter") {
            view->xLinesEnd -= 3 * 40;
            view->zLinesEnd -= 3;
        } else if (change == "longer") {
            // Points written straight into the buffer, behind the layer's back.
            for (int k = 0; k < 30; ++k) {
                const double a = 0.05 * k;
                double *p = view->yLines + view->yLinesEnd - 2;
                p[0] = std::cos(a) * 0.6;
                p[1] = 0.8;
                p[2] = std::sin(a) * 0.6;
                view->yLinesEnd += 3;
            }
        } else if (change == "export") {
            const QPixmap pm = view->renderPixmap(256, 256, false);
            QCOMPARE(pm.size(), QSize(256, 256));
            // The export draws the traces too.
            const QImage img = pm.toImage();
            int coloured = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const char h = glframe::hue(img.pixelColor(x, y));
                    coloured += h == 'r' || h == 'g' || h == 'b';
                }
            QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
            // The running view's next tick paints on screen again.
            QVERIFY(run(view.data(), 1));
        }
        // First the frame right after the change, then again after running on.
        compareWithFresh();
        if (QTest::currentTestFailed()) return;
        verifyIncremental();
        compareWithFresh();
    }

    void shortFramesAfterChangeAreCorrect()
    {
        // A change between every two frames: each frame must still be right.
        for (int i = 0; i < 4; ++i) {
            glmath::toArray(glmath::rotation(10 * i, 0, 1, 0), view->viewMatrix);
            view->updateGL();
            QVERIFY(run(view.data(), 3));
            compareWithFresh();
            if (QTest::currentTestFailed()) return;
        }
    }

    void layerReleasedAndRemade()
    {
        // The layer is one framebuffer with a colour and a depth buffer of the frame's size,
        // remade at a new size, and gone with the lists; many resizes and exports leave none of
        // them behind. Counted beside what the view's context holds without a layer.
        view->makeCurrent();
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        struct Count {
            int framebuffers = 0, renderbuffers = 0, lists = 0;
        };
        auto count = [&] {
            view->makeCurrent();
            Count c;
            for (GLuint i = 1; i <= 2000; ++i) {
                c.framebuffers += gl->glIsFramebuffer(i) ? 1 : 0;
                c.renderbuffers += gl->glIsRenderbuffer(i) ? 1 : 0;
                c.lists += glIsList(i) ? 1 : 0;
            }
            return c;
        };
        view->makeCurrent();
        view->initializeGL(); // drops the layer with the lists, and makes the lists again
        QVERIFY(!view->traceLayer().holdsGLObjects());
        const Count base = count();
        QCOMPARE(base.lists, 3);
        view->updateGL();
        view->updateGL();
        QVERIFY(view->traceLayer().holdsGLObjects());
        Count c = count();
        QCOMPARE(c.framebuffers, base.framebuffers + 1);
        QCOMPARE(c.renderbuffers, base.renderbuffers + 2);
        for (int i = 0; i < 6; ++i) {
            const int side = 300 + 20 * i;
            view->resize(side, 280);
            QTRY_COMPARE(view->size(), QSize(side, 280));
            view->updateGL();
            view->updateGL();
            QCOMPARE(view->traceLayer().width(), side);
            QCOMPARE(view->traceLayer().height(), 280);
            c = count();
            QCOMPARE(c.renderbuffers, base.renderbuffers + 2);
            QCOMPARE(c.lists, 3);
            // Qt 5's QGLWidget::renderPixmap leaves the name of its own framebuffer object behind
            // from the second export on (without storage): at most one a past export.
            QVERIFY2(c.framebuffers >= base.framebuffers + 1 && c.framebuffers <= base.framebuffers + 1 + i,
                     qPrintable(QString::number(c.framebuffers)));
            view->renderPixmap(128, 128, false);
            QVERIFY(count().renderbuffers <= base.renderbuffers + 2);
            view->updateGL();
            view->updateGL();
            c = count();
            QCOMPARE(c.renderbuffers, base.renderbuffers + 2);
            QCOMPARE(c.lists, 3);
        }
        view->makeCurrent();
        view->initializeGL();
        QVERIFY(!view->traceLayer().holdsGLObjects());
        QCOMPARE(count().renderbuffers, base.renderbuffers);
    }
};

QTEST_MAIN(TestTraceLayer)
#include "tst_tracelayer.moc"
