// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, mouse and wheel on a real, shown view, and the axis traces that its paints record.
#include <QtTest>

#include <algorithm>
#include <vector>

#include "glmath.h"
#include "glframe.h"
#include "glwidget.h"
#include "testutil.h"

using glmath::Mat;

class TestNavigation : public QObject
{
    Q_OBJECT

private:
    GLWidget *view = nullptr;
    const Mat startBody = glmath::rotation(30, 1, 2, 3);
    const Mat startView = glmath::rotation(-20, 0, 1, 1);

    void resetState()
    {
        view->pause();
        view->runState = 0;
        view->zoom = 0.7f;
        glmath::toArray(startBody, view->bodyMatrix);
        glmath::toArray(startView, view->viewMatrix);
        view->drawLines = false;
        view->drawX = view->drawY = view->drawZ = true;
        view->freeMemoryOfDrawLines();
        view->drawEllipsoid = true;
        view->backgroundColor = Qt::black;
        view->changeBackgroundColor();
        view->lineWidth = 1;
        view->changeLineWidth();
    }

    // The mouse moved to p with the left button held, as in a drag.
    void dragTo(const QPoint &p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }

    void wheelStep(int delta)
    {
        const QPoint at(100, 100);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    }

private slots:
    void initTestCase()
    {
        view = glframe::showDataView(400, 300);
        QVERIFY(view);
        // Xvfb runs no window manager: activate the window as a click on its frame would.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        // Keys reach the view only once it has the focus, which a click gives it.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(view->hasFocus());
    }
    void cleanupTestCase() { delete view; }
    void init() { resetState(); }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<char>("target"); // 'v' view turned, 'b' body turned, 'z' zoom, '-' nothing
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("axis"); // screen axis for the view, body column for the body
        QTest::addColumn<double>("zoomFactor");

        QTest::newRow("X") << int(Qt::Key_X) << 0 << 'v' << 2.0 << 0 << 1.0;
        QTest::newRow("Shift+X") << int(Qt::Key_X) << int(Qt::ShiftModifier) << 'v' << -2.0 << 0 << 1.0;
        QTest::newRow("Y") << int(Qt::Key_Y) << 0 << 'v' << 2.0 << 1 << 1.0;
        QTest::newRow("Shift+Y") << int(Qt::Key_Y) << int(Qt::ShiftModifier) << 'v' << -2.0 << 1 << 1.0;
        QTest::newRow("Z") << int(Qt::Key_Z) << 0 << 'v' << 2.0 << 2 << 1.0;
        QTest::newRow("Shift+Z") << int(Qt::Key_Z) << int(Qt::ShiftModifier) << 'v' << -2.0 << 2 << 1.0;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 'v' << -2.0 << 1 << 1.0;
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 'v' << -2.0 << 1 << 1.0;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 'v' << 2.0 << 1 << 1.0;
        QTest::newRow("U") << int(Qt::Key_U) << 0 << 'b' << 2.0 << 0 << 1.0;
        QTest::newRow("Shift+U") << int(Qt::Key_U) << int(Qt::ShiftModifier) << 'b' << -2.0 << 0 << 1.0;
        QTest::newRow("V") << int(Qt::Key_V) << 0 << 'b' << 2.0 << 1 << 1.0;
        QTest::newRow("Shift+W") << int(Qt::Key_W) << int(Qt::ShiftModifier) << 'b' << -2.0 << 2 << 1.0;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 'z' << 0.0 << 0 << 1.02;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 'z' << 0.0 << 0 << 1 / 1.02;
        QTest::newRow("digit") << int(Qt::Key_5) << 0 << '-' << 0.0 << 0 << 1.0;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(char, target);
        QFETCH(double, angle);
        QFETCH(int, axis);
        QFETCH(double, zoomFactor);

        Mat expectBody = startBody, expectView = startView;
        if (target == 'v') {
            const double a[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
            expectView = glmath::mul(glmath::rotation(angle, a[0], a[1], a[2]), startView);
        } else if (target == 'b') {
            // About the body's own axis: the column of the body matrix, whatever the view.
            const double *c = &startBody[4 * axis];
            expectBody = glmath::mul(glmath::rotation(angle, c[0], c[1], c[2]), startBody);
        }
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY2(glmath::maxDiff(expectView, view->viewMatrix) < 1e-6, "view matrix");
        QVERIFY2(glmath::maxDiff(expectBody, view->bodyMatrix) < 1e-6, "body matrix");
        QCOMPARE(view->zoom, float(0.7f * zoomFactor));
        // The pending turns live only for the one repaint.
        QCOMPARE(view->localAngle, 0.0);
        QCOMPARE(view->viewAngleX, 0.0);
        QCOMPARE(view->viewAngleY, 0.0);
        QCOMPARE(view->viewAngleZ, 0.0);
    }

    void zoomKeysAreReversible()
    {
        float expected = view->zoom;
        for (int i = 0; i < 50; ++i) {
            QTest::keyClick(view, Qt::Key_Up);
            expected = expected * 1.02f;
        }
        QCOMPARE(view->zoom, expected);
        for (int i = 0; i < 50; ++i) QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(qAbs(view->zoom - 0.7f) < 1e-5f);
    }

    void spaceBar()
    {
        // Running: pause where it is.
        view->animate();
        const int frames = view->frameCount;
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!view->timer->isActive());
        QCOMPARE(view->runState, 1);
        QCOMPARE(view->frameCount, frames + 1);
        const Mat paused = glmath::fromArray(view->bodyMatrix);

        // Paused: resume from the same state, 4 ms ticks.
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(view->timer->isActive());
        QCOMPARE(view->timer->interval(), 4);
        QCOMPARE(view->runState, 2);
        QCOMPARE(glmath::maxDiff(paused, view->bodyMatrix), 0.0);

        // Stopped by the main window (runState 0): reset body, view and zoom, stay stopped.
        view->pause();
        view->runState = 0;
        view->zoom = 2.5f;
        view->omegaY = 0.5;
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!view->timer->isActive());
        QCOMPARE(glmath::maxDiff(glmath::identity(), view->bodyMatrix), 0.0);
        QCOMPARE(glmath::maxDiff(glmath::identity(), view->viewMatrix), 0.0);
        QCOMPARE(view->zoom, 0.7f);
        QCOMPARE(view->omegaY, 0.5); // the motion itself is kept

        // Stopped after a space-bar resume (runState 2) resets too.
        glmath::toArray(startBody, view->bodyMatrix);
        view->runState = 2;
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(glmath::maxDiff(glmath::identity(), view->bodyMatrix), 0.0);
    }

    void mouseDrag()
    {
        // Half the width to the left: +180 degrees about the screen's Y axis.
        const int w = view->width(), h = view->height();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(w * 3 / 4, h / 2));
        dragTo(QPoint(w / 4, h / 2));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(w / 4, h / 2));
        const Mat expected = glmath::mul(glmath::rotation(360.0 * (w * 3 / 4 - w / 4) / w, 0, 1, 0), startView);
        QVERIFY(glmath::maxDiff(expected, view->viewMatrix) < 1e-6);
        QCOMPARE(view->lastMouseX, w / 4);

        // Upwards over a quarter of the height: a positive turn about X.
        glmath::toArray(startView, view->viewMatrix);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(w / 2, h / 2));
        dragTo(QPoint(w / 2, h / 2 - h / 4));
        const Mat expectedUp = glmath::mul(glmath::rotation(360.0 * (h / 4) / h, 1, 0, 0), startView);
        QVERIFY(glmath::maxDiff(expectedUp, view->viewMatrix) < 1e-6);
    }

    void pressWithoutMoveDoesNothing()
    {
        view->drawLines = true;
        view->drawX = view->drawY = view->drawZ = true;
        const int end = view->xLinesEnd;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
        QCOMPARE(glmath::maxDiff(startView, view->viewMatrix), 0.0);
        QCOMPARE(view->xLinesEnd, end); // no repaint, no trace point
        QCOMPARE(view->lastMouseX, 50);
        QCOMPARE(view->lastMouseY, 60);
    }

    void wheel()
    {
        const QPoint at(100, 100);
        QWheelEvent up(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &up);
        QCOMPARE(view->zoom, 0.7f * 1.04f);
        QVERIFY(up.isAccepted());
        QWheelEvent down(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &down);
        QVERIFY(qAbs(view->zoom - 0.7f) < 1e-6f);

        // A horizontal wheel neither zooms nor repaints.
        view->drawLines = true;
        const int end = view->xLinesEnd;
        const float zoom = view->zoom;
        QWheelEvent side(at, view->mapToGlobal(at), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &side);
        QCOMPARE(view->zoom, zoom);
        QCOMPARE(view->xLinesEnd, end);
    }

    // Zoom stays between 0.01 and 100: a step that would leave that range is not taken, so
    // wheeling back always undoes what was done, with the usual factors.
    void zoomStaysWithinBounds()
    {
        for (int i = 0; i < 3000; ++i) wheelStep(120);
        const float top = view->zoom;
        QVERIFY2(top <= 100.0f && top * 1.04f > 100.0f, qPrintable(QString::number(double(top))));
        float expected = top;
        for (int i = 0; i < 10; ++i) {
            wheelStep(-120);
            expected = expected / 1.04f;
        }
        QCOMPARE(view->zoom, expected);
        for (int i = 0; i < 10; ++i) wheelStep(120);
        QVERIFY(qAbs(view->zoom - top) < top * 1e-5f);

        for (int i = 0; i < 6000; ++i) wheelStep(-120);
        const float bottom = view->zoom;
        QVERIFY2(bottom >= 0.01f && bottom / 1.04f < 0.01f, qPrintable(QString::number(double(bottom))));
        wheelStep(120);
        QCOMPARE(view->zoom, bottom * 1.04f);
        // The keys keep to the same bounds.
        for (int i = 0; i < 300; ++i) QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(view->zoom >= 0.01f && view->zoom / 1.02f < 0.01f);
        for (int i = 0; i < 600; ++i) QTest::keyClick(view, Qt::Key_Up);
        QVERIFY(view->zoom <= 100.0f && view->zoom * 1.02f > 100.0f);
        // Back by the same way.
        for (int i = 0; i < 3000 && view->zoom > 0.7f * 1.04f; ++i) wheelStep(-120);
        QVERIFY(view->zoom > 0.6f && view->zoom < 0.75f);
    }

    // A diagonal drag turns the view about the screen's X axis first and then about Y, in one
    // repaint.
    void diagonalDragTurnsAboutXThenY()
    {
        const int w = view->width(), h = view->height();
        view->drawLines = true;
        const int end = view->xLinesEnd;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(w / 2, h / 2));
        dragTo(QPoint(w / 2 - w / 8, h / 2 - h / 6));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(w / 2 - w / 8, h / 2 - h / 6));
        const double ax = 360.0 * (h / 6) / h, ay = 360.0 * (w / 8) / w;
        const Mat xThenY =
            glmath::mul(glmath::mul(glmath::rotation(ax, 1, 0, 0), glmath::rotation(ay, 0, 1, 0)), startView);
        const Mat yThenX =
            glmath::mul(glmath::mul(glmath::rotation(ay, 0, 1, 0), glmath::rotation(ax, 1, 0, 0)), startView);
        QVERIFY(glmath::maxDiff(xThenY, view->viewMatrix) < 1e-6);
        QVERIFY(glmath::maxDiff(yThenX, view->viewMatrix) > 1e-2);
        QCOMPARE(view->xLinesEnd, end + 3); // one repaint
        QCOMPARE(view->viewAngleX, 0.0);
        QCOMPARE(view->viewAngleY, 0.0);
    }

    // The space-bar reset turns body and view back and keeps the traces recorded so far.
    void spaceBarResetKeepsTheTraces()
    {
        view->drawLines = true;
        for (int i = 0; i < 5; ++i) {
            glmath::toArray(glmath::rotation(10.0 * i, 1, 2, 3), view->bodyMatrix);
            view->updateGL();
        }
        double *const buffers[3] = {view->xLines, view->yLines, view->zLines};
        const int ends[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
        std::vector<double> before[3];
        for (int a = 0; a < 3; ++a) before[a].assign(buffers[a], buffers[a] + ends[a] - 2);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(glmath::maxDiff(glmath::identity(), view->bodyMatrix), 0.0);
        const int after[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
        for (int a = 0; a < 3; ++a) {
            QCOMPARE(after[a], ends[a] + 3); // the repaint adds its point
            QVERIFY(std::equal(before[a].begin(), before[a].end(), buffers[a]));
        }
    }

    // The traces lie in world coordinates: a point lands where viewMatrix puts it, not where
    // bodyMatrix would move it as well. Each trace in its colour, found at its pixels.
    void tracesAreInWorldCoordinates()
    {
        view->zoom = 0.001f; // body and triad out of the way
        view->drawEllipsoid = false;
        view->lineWidth = 5;
        view->changeLineWidth();
        view->drawLines = true;
        const Mat v = glmath::mul(glmath::rotation(15, 0, 1, 0), glmath::rotation(-30, 1, 0, 0));
        const Mat b1 = glmath::rotation(80, 1, 2, 3), b2 = glmath::rotation(88, 1, 2, 3);
        glmath::toArray(v, view->viewMatrix);
        glmath::toArray(b1, view->bodyMatrix);
        view->updateGL();
        glmath::toArray(b2, view->bodyMatrix);
        view->updateGL();
        const QImage img = view->grabFrameBuffer();
        QCOMPARE(img.size(), QSize(400, 300));

        // The viewport is 400 x 400 from (0, -50): drawing (x, y) is pixel (200 + 200x, 150 - 200y).
        auto pixelOf = [](const Mat &m, const double *p) {
            double q[2];
            for (int row = 0; row < 2; ++row) q[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2];
            return QPoint(qRound(200 + 200 * q[0]), qRound(150 - 200 * q[1]));
        };
        auto ofHue = [](const QColor &c, int axis) {
            const int own = axis == 0 ? c.red() : axis == 1 ? c.green() : c.blue();
            const int other1 = axis == 0 ? c.green() : c.red(), other2 = axis == 2 ? c.green() : c.blue();
            return own > 60 && own > other1 + 30 && own > other2 + 30;
        };
        auto around = [&img, &ofHue](const QPoint &at, int radius, int axis) {
            int n = 0;
            for (int y = at.y() - radius; y <= at.y() + radius; ++y)
                for (int x = at.x() - radius; x <= at.x() + radius; ++x)
                    if (img.rect().contains(x, y) && ofHue(img.pixelColor(x, y), axis)) ++n;
            return n;
        };
        for (int axis = 0; axis < 3; ++axis) {
            // The midpoint of the segment between the two recorded points.
            double mid[3];
            for (int k = 0; k < 3; ++k) mid[k] = -(b1[4 * axis + k] + b2[4 * axis + k]) / 2;
            const QPoint right = pixelOf(v, mid);
            const QPoint wrong = pixelOf(glmath::mul(v, b2), mid);
            QVERIFY((right - wrong).manhattanLength() > 20);
            QVERIFY2(around(right, 1, axis) > 0,
                     qPrintable(QString("axis %1 at %2,%3").arg(axis).arg(right.x()).arg(right.y())));
            QCOMPARE(around(wrong, 2, axis), 0);
        }
    }

    void tracesStartAtTheNegatedAxes()
    {
        glmath::toArray(glmath::identity(), view->bodyMatrix);
        glmath::toArray(glmath::identity(), view->viewMatrix);
        view->drawLines = true;
        view->drawX = view->drawY = view->drawZ = true;
        view->updateGL();
        QCOMPARE(view->xLinesEnd, 5);
        QCOMPARE(view->yLinesEnd, 5);
        QCOMPARE(view->zLinesEnd, 5);
        const double x[3] = {view->xLines[0], view->xLines[1], view->xLines[2]};
        const double y[3] = {view->yLines[0], view->yLines[1], view->yLines[2]};
        const double z[3] = {view->zLines[0], view->zLines[1], view->zLines[2]};
        QCOMPARE(x[0], -1.0);
        QCOMPARE(x[1] + 0.0, 0.0);
        QCOMPARE(x[2] + 0.0, 0.0);
        QCOMPARE(y[0] + 0.0, 0.0);
        QCOMPARE(y[1], -1.0);
        QCOMPARE(y[2] + 0.0, 0.0);
        QCOMPARE(z[0] + 0.0, 0.0);
        QCOMPARE(z[1] + 0.0, 0.0);
        QCOMPARE(z[2], -1.0);
    }

    void onlySwitchedOnTracesGrow()
    {
        view->drawLines = true;
        view->drawX = false;
        view->drawY = true;
        view->drawZ = false;
        view->updateGL();
        view->updateGL();
        QCOMPARE(view->xLinesEnd, 2);
        QCOMPARE(view->yLinesEnd, 8);
        QCOMPARE(view->zLinesEnd, 2);

        // "Draw lines" off: nothing grows, whatever the axis switches say.
        view->drawLines = false;
        view->drawX = view->drawY = view->drawZ = true;
        view->updateGL();
        QCOMPARE(view->yLinesEnd, 8);
        QCOMPARE(view->xLinesEnd, 2);

        // Clearing one trace leaves the others as they were.
        view->drawLines = true;
        view->updateGL();
        view->freeMemoryOfDrawXLines();
        QCOMPARE(view->xLinesEnd, 2);
        QCOMPARE(view->yLinesEnd, 11);
        QCOMPARE(view->zLinesEnd, 5);
        QVERIFY(view->xLines != nullptr);

        // An ignored key still repaints, and a repaint records a point even when stopped.
        QTest::keyClick(view, Qt::Key_5);
        QCOMPARE(view->xLinesEnd, 5);
        QCOMPARE(view->yLinesEnd, 14);
    }

    void fullTraceStopsRecording()
    {
        view->drawLines = true;
        view->drawX = true;
        view->drawY = view->drawZ = false;
        // Two slots left before the capacity of 1,666,666 points.
        view->xLinesEnd = 2 + 3 * (glframe::kTraceCapacity - 2);
        for (int i = 0; i < 5; ++i) view->updateGL();
        QCOMPARE(view->xLinesEnd, 2 + 3 * glframe::kTraceCapacity);
        QCOMPARE(view->xLinesEnd, 5000000);
        // The last slot holds the newest point; the view goes on painting.
        QCOMPARE(view->xLines[4999995], -view->bodyMatrix[0]);
        view->updateGL();
        QCOMPARE(view->xLinesEnd, 5000000);
    }

    void traceIsDrawnInItsColour()
    {
        // Only the X trace, nothing else: a thin body, no ellipsoid, a known orientation.
        view->zoom = 0.001f;
        view->drawEllipsoid = false;
        view->backgroundColor = Qt::black;
        view->changeBackgroundColor();
        view->lineWidth = 5;
        view->changeLineWidth();
        view->drawLines = true;
        view->drawX = true;
        view->drawY = view->drawZ = false;
        glmath::toArray(glmath::identity(), view->viewMatrix);
        glmath::toArray(glmath::rotation(60, 0, 1, 0), view->bodyMatrix);
        view->updateGL();
        glmath::toArray(glmath::rotation(120, 0, 1, 0), view->bodyMatrix);
        view->updateGL();
        const QImage frame = view->grabFrameBuffer();
        int reddish = 0, other = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                if (c.red() > 60 && c.red() > c.green() + 30 && c.red() > c.blue() + 30)
                    ++reddish;
                else if (c.green() > 60 || c.blue() > 60)
                    ++other;
            }
        QVERIFY2(reddish > 50, qPrintable(QString::number(reddish)));
        QCOMPARE(other, 0);
    }

    void saveWarnsOnUnwritablePath()
    {
        view->drawLines = true;
        view->drawX = view->drawY = view->drawZ = true;
        view->updateGL();
        const int ends[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/missing/traces.obj");
        testutil::ModalCatcher catcher;
        view->saveLineToOBJ(path);
        QCOMPARE(catcher.texts(), QStringList{QStringLiteral("Can't write to ") + path});
        QCOMPARE(catcher.boxes.first().title, QStringLiteral("Warning"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(view->xLinesEnd, ends[0]);
        QCOMPARE(view->yLinesEnd, ends[1]);
        QCOMPARE(view->zLinesEnd, ends[2]);
    }

    void saveReplacesAnEarlierExport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traces.obj"));
        view->drawLines = true;
        view->drawX = true;
        view->drawY = view->drawZ = false;
        view->updateGL();
        view->saveLineToOBJ(path);
        const QByteArray first = testutil::readAll(path);
        view->updateGL();
        view->updateGL();
        view->saveLineToOBJ(path);
        const QByteArray second = testutil::readAll(path);
        QCOMPARE(first.count("\nv "), 1);
        QCOMPARE(second.count("\nv "), 3);
        QVERIFY(second.startsWith("#kvelta export:\no XLine\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("traces.obj")});
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
