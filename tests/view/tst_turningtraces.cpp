// SPDX-License-Identifier: GPL-3.0-or-later
// Long traces while the view turns and after: a turning frame is drawn from the simplified copies
// and stays close to the full drawing; once the view rests, the view fills its layer by itself
// (between paints when the body is stopped, in the ticks' paints when it runs) and the frame is
// again exactly the full drawing. Real key and mouse events, real frames read back.
#include <QtTest>

#include <cstring>

#include "glframe.h"
#include "glwidget.h"
#include "tracepaths.h"

namespace {

const QColor kBackground(20, 20, 60);
const QSize kSize(420, 300);
// The flip recorded for 100 s of frames: twenty flips, 60,000 points in the three traces, above
// the layer's limit for drawing in full while the view turns.
const int kPoints = 20000;

void setUp(GLWidget *view)
{
    view->backgroundColor = kBackground;
    view->changeBackgroundColor();
    glframe::loadMoments(view, 1, 2, 3);
    view->omegaX = 0.01;
    view->omegaY = 5;
    view->omegaZ = 0.01;
    view->timeStep = 0.005;
    view->iterPerFrame = 10;
    view->drawEllipsoid = true;
    view->drawLines = true;
    view->drawX = view->drawY = view->drawZ = true;
}

// The recorded flip written into the view's buffers, the body left where the flip ended: a paint
// of the stopped body records each trace's last point once more.
void loadFlip(GLWidget *view)
{
    static const tracepaths::Flip flip = tracepaths::flip(kPoints);
    double *buffers[3] = {view->xLines, view->yLines, view->zLines};
    for (int t = 0; t < 3; ++t) std::memcpy(buffers[t], flip.axes[t].data(), sizeof(double) * flip.axes[t].size());
    view->xLinesEnd = view->yLinesEnd = view->zLinesEnd = 2 + 3 * kPoints;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) view->bodyMatrix[4 * c + r] = flip.R[3 * r + c];
}

// Pixels whose colours differ by more than `levels` in some channel.
int countDiffering(const QImage &a, const QImage &b, int levels)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            n += d > levels;
        }
    return n;
}

} // namespace

class TestTurningTraces : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<GLWidget> view;

    // What a fresh view draws in one go, without a layer, from the view's members and buffers as
    // they were at its last paint (the fresh paint records the stopped body's point once more, as
    // that paint did).
    QImage freshFrame(bool withTraces = true)
    {
        QScopedPointer<GLWidget> fresh(glframe::shown(new GLWidget("cylinder.obj", QString())));
        if (!fresh) return QImage();
        fresh->move(view->pos() + QPoint(450, 0));
        fresh->resize(view->size());
        if (!QTest::qWaitFor([&] { return fresh->size() == view->size(); })) return QImage();
        setUp(fresh.data());
        fresh->traceLayer().enabled = false;
        fresh->drawLines = withTraces;
        std::memcpy(fresh->bodyMatrix, view->bodyMatrix, sizeof view->bodyMatrix);
        std::memcpy(fresh->viewMatrix, view->viewMatrix, sizeof view->viewMatrix);
        fresh->zoom = view->zoom;
        fresh->lineWidth = view->lineWidth;
        fresh->changeLineWidth();
        const double *from[3] = {view->xLines, view->yLines, view->zLines};
        double *to[3] = {fresh->xLines, fresh->yLines, fresh->zLines};
        const int ends[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
        for (int t = 0; t < 3; ++t) std::memcpy(to[t], from[t], sizeof(double) * std::size_t(ends[t] - 5));
        fresh->xLinesEnd = ends[0] - 3;
        fresh->yLinesEnd = ends[1] - 3;
        fresh->zLinesEnd = ends[2] - 3;
        fresh->makeCurrent();
        fresh->paintGL();
        glFinish();
        return fresh->grabFrameBuffer();
    }

    // The view's last frame as it lies in its framebuffer, nothing painted anew.
    QImage shownFrame()
    {
        glframe::lastFrame() = view->grabFrameBuffer();
        return glframe::lastFrame();
    }

    void focus()
    {
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.data()));
        QTest::mouseClick(view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY(view->hasFocus());
    }

    // Waits for the view to show the traces exactly again, and compares with a fresh drawing.
    void verifyExactAtRest()
    {
        kvelta::TraceLayer &layer = view->traceLayer();
        // The stopped view goes on by itself; the bound is generous for a busy machine (the
        // benchmark measures the time).
        QTRY_VERIFY_WITH_TIMEOUT(!layer.pending(), 30000);
        QVERIFY(!layer.approximate());
        const QImage got = shownFrame();
        const QImage expected = freshFrame();
        QVERIFY(!expected.isNull());
        const int differing = countDiffering(got, expected, 0);
        if (differing != 0) expected.save(QDir::temp().filePath("kvelta-turning-expected.png"));
        QCOMPARE(differing, 0);
    }

private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR))); }

    void init()
    {
        view.reset(glframe::shown(new GLWidget("cylinder.obj", QString())));
        QVERIFY(view);
        view->move(0, 0);
        view->resize(kSize);
        QTRY_COMPARE(view->size(), kSize);
        setUp(view.data());
        loadFlip(view.data());
        kvelta::TraceLayer &layer = view->traceLayer();
        // Slices of a few thousand points, so that the layer is filled over many of them.
        layer.refillMsPerPaint = 0.01;
        layer.refillMsBetweenPaints = 0.01;
        view->updateGL();
        QTRY_VERIFY_WITH_TIMEOUT(!layer.pending(), 30000);
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        view.reset();
    }

    void comesToRestExact_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("running");
        QTest::newRow("arrow key, stopped") << "key" << false;
        QTest::newRow("X key, running") << "x" << true;
        QTest::newRow("drag, stopped") << "drag" << false;
        QTest::newRow("resize, stopped") << "resize" << false;
        QTest::newRow("line width, stopped") << "width" << false;
    }

    // The frame of the change comes from the copies and stays close to the full drawing; after it,
    // with nothing else changed, the frames come to the full drawing to the pixel.
    void comesToRestExact()
    {
        QFETCH(QString, change);
        QFETCH(bool, running);
        kvelta::TraceLayer &layer = view->traceLayer();
        const int fromCopies = layer.simplifiedFrames();
        focus();
        if (running) view->animate();
        if (change == "key") {
            QTest::keyClick(view.data(), Qt::Key_Left);
        } else if (change == "x") {
            QTest::keyClick(view.data(), Qt::Key_X);
        } else if (change == "drag") {
            QTest::mousePress(view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            const QPoint to(140, 85);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view.data(), &move);
            QTest::mouseRelease(view.data(), Qt::LeftButton, Qt::NoModifier, to);
        } else if (change == "resize") {
            view->resize(360, 400);
            QTRY_COMPARE(view->size(), QSize(360, 400));
            view->updateGL();
        } else if (change == "width") {
            view->lineWidth = 2;
            view->changeLineWidth();
            view->updateGL();
        }
        QVERIFY(layer.simplifiedFrames() > fromCopies);
        // The frames after it show what its frame drew, the copies in a preview, and never draw
        // them again: each costs no more than a slice of the refill.
        const int changeFrames = layer.simplifiedFrames();
        if (!running && change != "resize") {
            // The frame of the change itself. (At a new size the copies are first made again for
            // the finer tolerance, and the frames meanwhile come from the ones before.) The copies
            // keep every point within half a pixel: a line moves by as much, which carries some of
            // its pixels over to their neighbours, never most of them.
            const QImage turning = shownFrame();
            const QImage expected = freshFrame();
            QVERIFY(!expected.isNull());
            const int differing = countDiffering(turning, expected, 8);
            const int tracePixels = countDiffering(expected, freshFrame(false), 8);
            const int total = turning.width() * turning.height();
            qInfo("turning frame: %d of %d pixels (%.2f %%) differ by more than 8 levels; the traces cover %d (%.1f %% "
                  "of them differ)",
                  differing, total, 100.0 * differing / total, tracePixels, 100.0 * differing / tracePixels);
            QVERIFY2(tracePixels > total / 10, qPrintable(QString::number(tracePixels)));
            QVERIFY2(differing <= tracePixels / 4, qPrintable(QString::number(differing)));
        }
        if (running) {
            // Filled in the ticks' paints, while the traces grow.
            QTRY_VERIFY_WITH_TIMEOUT(layer.refining(), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!layer.refining() && !layer.approximate(), 30000);
            view->pause();
            view->updateGL();
        }
        verifyExactAtRest();
        QCOMPARE(layer.simplifiedFrames(), changeFrames);
    }

    // An image export in the middle of the refill draws the traces in full, as a fresh view does.
    void exportDrawsInFull()
    {
        focus();
        QTest::keyClick(view.data(), Qt::Key_Y);
        QVERIFY(view->traceLayer().approximate());
        const QImage got = view->renderImage(256, 256);
        // The export recorded the stopped body's point once more: the fresh view gets it too.
        QScopedPointer<GLWidget> fresh(glframe::shown(new GLWidget("cylinder.obj", QString())));
        QVERIFY(fresh);
        fresh->resize(view->size());
        QTRY_COMPARE(fresh->size(), view->size());
        setUp(fresh.data());
        fresh->traceLayer().enabled = false;
        std::memcpy(fresh->bodyMatrix, view->bodyMatrix, sizeof view->bodyMatrix);
        std::memcpy(fresh->viewMatrix, view->viewMatrix, sizeof view->viewMatrix);
        const double *from[3] = {view->xLines, view->yLines, view->zLines};
        double *to[3] = {fresh->xLines, fresh->yLines, fresh->zLines};
        for (int t = 0; t < 3; ++t) std::memcpy(to[t], from[t], sizeof(double) * std::size_t(view->xLinesEnd - 5));
        fresh->xLinesEnd = fresh->yLinesEnd = fresh->zLinesEnd = view->xLinesEnd - 3;
        const QImage expected = fresh->renderImage(256, 256);
        QCOMPARE(countDiffering(got, expected, 0), 0);
        verifyExactAtRest();
    }
};

QTEST_MAIN(TestTurningTraces)
#include "tst_turningtraces.moc"
