// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu on a real main window: the record behind the live plot, the plot window with
// its CSV export, and the L and ω arrows in the 3D view, read back from real frames.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <qcustomplot.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include "glframe.h"
#include "glmath.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "motionrecord.h"
#include "plotwindow.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

using kvelta::MotionRecord;
using kvelta::MotionSample;

namespace {

double twoE(const double I[3], const double w[3])
{
    return I[0] * w[0] * w[0] + I[1] * w[1] * w[1] + I[2] * w[2] * w[2];
}

bool isYellow(const QColor &c)
{
    return c.red() > c.blue() + 80 && c.green() > c.blue() + 80;
}
bool isMagenta(const QColor &c)
{
    return c.red() > c.green() + 80 && c.blue() > c.green() + 80;
}

// Pixel of the view's frame at drawing-space (x, y): the viewport is a square as large as the
// larger side, centred.
QPoint pixelAt(const QImage &img, double x, double y)
{
    const int w = img.width(), h = img.height(), side = qMax(w, h);
    return QPoint((w - side) / 2 + int((x + 1) / 2 * side), (h - side) / 2 + int((1 - y) / 2 * side));
}

// Centre of the pixels of one colour farther than `minRadius` (drawing-space units) from the
// centre, and their number.
QPointF centroid(const QImage &img, const std::function<bool(const QColor &)> &is, double minRadius, int *count)
{
    const QPoint c = pixelAt(img, 0, 0);
    const double side = qMax(img.width(), img.height());
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (std::hypot(x - c.x(), y - c.y()) < minRadius * side / 2) continue;
            if (!is(img.pixelColor(x, y))) continue;
            sx += x;
            sy += y;
            ++n;
        }
    *count = n;
    return n ? QPointF(sx / n, sy / n) : QPointF();
}

} // namespace

class TestPlot : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    testutil::ScriptedDialogs *dialogs = nullptr;

    GLWidget *view() const { return w->glWidget; }
    const MotionRecord &record() const { return *w->motionRecord; }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) QVERIFY(QMetaObject::invokeMethod(view(), "rotate"));
    }
    void setPanel(double ix, double iy, double iz, double wx, double wy, double wz)
    {
        w->ui->Ix->setValue(ix);
        w->ui->Iy->setValue(iy);
        w->ui->Iz->setValue(iz);
        w->ui->WX->setValue(wx);
        w->ui->WY->setValue(wy);
        w->ui->WZ->setValue(wz);
    }
    PlotWindow *openPlot()
    {
        w->actionAngular_velocity_plot->trigger();
        if (!w->plotWindow) return nullptr;
        if (!QTest::qWaitForWindowExposed(w->plotWindow)) return nullptr;
        return w->plotWindow;
    }
    QImage frame() { return glframe::frame(view()); }

private slots:
    void initTestCase()
    {
        QVERIFY(
            testutil::prepareWindowFolders(home, work,
                                           "[Flip]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=2\nWz=0.1\nSpeed=1\niterPerFrame=100\n"
                                           "[Top]\nIx=1\nIy=1\nIz=2\nWx=0.5\nWy=0\nWz=3\nSpeed=1\niterPerFrame=100\n"));
    }

    void init()
    {
        QVERIFY(testutil::startWindow(w, dialogs));
        QTRY_VERIFY(view()->isValid() && view()->height() > 400);
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        delete w;
        w = nullptr;
    }

    // After N ticks the record holds N samples with the view's values in the panel's units,
    // and the plot shows them; the drift is measured from the panel's start values.
    void ticksAreSampledAndPlotted()
    {
        w->ui->speed->setValue(2);
        w->LoadValues(); // what Start does before the timer runs
        const double I[3] = {1, 2, 3};
        const double start[3] = {0.1, 2, 0.1};
        QCOMPARE(record().size(), std::size_t(0));
        QCOMPARE(record().referenceTwoE(), twoE(I, start));
        double t = 0;
        for (int n = 1; n <= 40; ++n) {
            tick();
            t += view()->timeStep;
            QCOMPARE(record().size(), std::size_t(n));
            const MotionSample &s = record().at(std::size_t(n - 1));
            QCOMPARE(s.t, t);
            QCOMPARE(s.wx, view()->omegaX / 2);
            QCOMPARE(s.wy, view()->omegaY / 2);
            QCOMPARE(s.wz, view()->omegaZ / 2);
        }
        // The drift, computed here from the view's ω and the panel's values.
        const double now[3] = {view()->omegaX / 2, view()->omegaY / 2, view()->omegaZ / 2};
        const double e0 = twoE(I, start), e = twoE(I, now);
        const double l0 = 0.01 + 16 + 0.09;
        const double l = now[0] * now[0] + 4 * now[1] * now[1] + 9 * now[2] * now[2];
        const MotionSample &last = record().at(39);
        QVERIFY(qAbs(record().energyDriftPpm(last) - (e - e0) / e0 * 1e6) < 1e-6);
        QVERIFY(qAbs(record().momentumDriftPpm(last) - (l - l0) / l0 * 1e6) < 1e-6);
        // Explicit Euler lets both grow a little, but the body is far from unstable here.
        QVERIFY(record().energyDriftPpm(last) != 0);
        QVERIFY(qAbs(record().energyDriftPpm(last)) < 1000);

        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        QVERIFY(w->actionAngular_velocity_plot->isChecked());
        QCOMPARE(plot->windowTitle(), QStringLiteral("Angular velocity plot"));
        // The curves run through real samples up to the latest one, with each tenth of a
        // second's extremes (here 0.2 s: two such buckets).
        auto checkCurves = [&]() {
            for (int k = 0; k < 5; ++k) {
                QCPGraph *g = k < 3 ? plot->omegaGraph[k] : plot->driftGraph[k - 3];
                QVERIFY(g->dataCount() >= 2 && g->dataCount() <= 3 * 3);
                for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
                    bool found = false;
                    for (std::size_t i = 0; i < record().size() && !found; ++i) {
                        const MotionSample &s = record().at(i);
                        const double v[5] = {s.wx, s.wy, s.wz, record().energyDriftPpm(s),
                                             record().momentumDriftPpm(s)};
                        found = s.t == it->key && v[k] == it->value;
                    }
                    QVERIFY2(found, qPrintable(QString("curve %1 at t = %2").arg(k).arg(it->key)));
                }
                QCOMPARE((g->data()->constEnd() - 1)->key, record().time());
            }
            double lo = 1e9, hi = -1e9;
            for (std::size_t i = 0; i < record().size(); ++i) {
                lo = qMin(lo, record().at(i).wx);
                hi = qMax(hi, record().at(i).wx);
            }
            bool f = false;
            const QCPRange r = plot->omegaGraph[0]->getValueRange(f);
            QCOMPARE(r.lower, lo);
            QCOMPARE(r.upper, hi);
        };
        checkCurves();
        QCOMPARE((plot->omegaGraph[1]->data()->constEnd() - 1)->value, now[1]);
        QCOMPARE((plot->driftGraph[1]->data()->constEnd() - 1)->value, record().momentumDriftPpm(last));
        // More ticks reach the plot within its repaint period.
        tick(10);
        QTRY_COMPARE((plot->omegaGraph[2]->data()->constEnd() - 1)->key, record().time());
        checkCurves();
    }

    // The plot keeps the last minute of simulated time, like the record.
    void plotDropsOldSamples()
    {
        w->LoadValues();
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        view()->timeStep = 0.25; // a long tick: a minute in 240 ticks
        tick(300);
        plot->refresh();
        QCOMPARE(record().time(), 75.0);
        QCOMPARE(record().size(), std::size_t(241));
        for (QCPGraph *g : plot->omegaGraph) {
            QCOMPARE(g->dataCount(), 241);
            QCOMPARE(g->data()->constBegin()->key, 15.0);
        }
        QCOMPARE(plot->driftGraph[0]->dataCount(), 241);
        QCOMPARE(plot->plot->xAxis->range().lower, 15.0);
        QCOMPARE(plot->plot->xAxis->range().upper, 75.0);
    }

    // A new motion from the panel starts a new record; a speed change or new sub-steps do not.
    void restartsWithANewMotion_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("Start") << "start" << true;
        QTest::newRow("moment") << "moment" << true;
        QTest::newRow("angular velocity") << "omega" << true;
        QTest::newRow("preset") << "preset" << true;
        QTest::newRow("speed from 0") << "from rest" << true;
        QTest::newRow("speed") << "speed" << false;
        QTest::newRow("iterations") << "iterations" << false;
    }
    void restartsWithANewMotion()
    {
        QFETCH(QString, change);
        QFETCH(bool, restarts);
        if (change == "from rest") {
            w->ui->speed->setValue(0);
            tick(3);
            QCOMPARE(record().referenceTwoE(), 0.0);
        }
        w->LoadValues();
        tick(5);
        const std::uint64_t generation = record().generation();
        if (change == "start") {
            QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
            view()->pause();
        } else if (change == "moment") {
            w->ui->Iz->setValue(4);
        } else if (change == "omega") {
            w->ui->WY->setValue(1.5);
        } else if (change == "preset") {
            w->ui->Settings->setCurrentIndex(1);
        } else if (change == "from rest" || change == "speed") {
            w->ui->speed->setValue(3);
        } else if (change == "iterations") {
            w->ui->iterPerFrame->setValue(7);
        }
        QCOMPARE(record().generation() > generation, restarts);
        QCOMPARE(record().size(), std::size_t(restarts ? 0 : 5));
        if (restarts) {
            // The reference is the new motion in the panel's units.
            const double I[3] = {view()->Ix, view()->Iy, view()->Iz};
            const double s = view()->speed;
            const double wv[3] = {view()->omegaX / s, view()->omegaY / s, view()->omegaZ / s};
            QVERIFY(qAbs(record().referenceTwoE() - twoE(I, wv)) <= 1e-12 * twoE(I, wv));
        }
    }

    // Ctrl+G reaches the menu entry even from the panel's line edits, and closing the plot
    // window unticks it.
    void shortcutOpensAndCloses()
    {
        QCOMPARE(w->actionAngular_velocity_plot->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QVERIFY(!w->actionAngular_velocity_plot->isChecked());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget *edits[2] = {w->ui->WX, w->ui->Settings->lineEdit()};
        for (QWidget *edit : edits) {
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus() || QApplication::focusWidget() == edit->focusProxy()
                        || edit->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
            QVERIFY(w->plotWindow);
            QTRY_VERIFY(w->plotWindow->isVisible());
            QVERIFY(w->actionAngular_velocity_plot->isChecked());
            w->plotWindow->close();
            QVERIFY(!w->plotWindow->isVisible());
            QVERIFY(!w->actionAngular_velocity_plot->isChecked());
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        }
    }

    // The CSV file holds exactly the samples held at the time; an unwritable folder gives
    // the warning and leaves nothing behind.
    void exportsTheHeldSamples()
    {
        w->LoadValues();
        tick(25);
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        dialogs->saveAnswer = work.filePath("motion");
        QTest::mouseClick(plot->exportButton, Qt::LeftButton);
        QCOMPARE(dialogs->asked, QStringList{"Export data as CSV | CSV files *.csv (*.csv);;All files (*.*)"});
        QCOMPARE(dialogs->lastDir, QDir::homePath());
        const QStringList lines = QString::fromUtf8(testutil::readAll(work.filePath("motion.csv"))).split('\n');
        QCOMPARE(lines.size(), 25 + 2);
        QCOMPARE(lines[0], QStringLiteral("time,omega_x,omega_y,omega_z,twice_energy,angular_momentum_squared"));
        for (int i = 0; i < 25; ++i) {
            const QStringList cells = lines[i + 1].split(',');
            QCOMPARE(cells.size(), 6);
            const MotionSample &s = record().at(std::size_t(i));
            const double expected[6] = {s.t, s.wx, s.wy, s.wz, s.twoE, s.L2};
            for (int k = 0; k < 6; ++k) {
                const std::string text = cells[k].toStdString();
                double v = std::nan("");
                std::from_chars(text.data(), text.data() + text.size(), v);
                QCOMPARE(v, expected[k]);
            }
        }

        // A folder nobody may write to (root writes anywhere but into /proc).
        QDir locked(work.filePath("locked"));
        QVERIFY(locked.mkpath("."));
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner);
        const QString dir = QFileInfo(locked.path()).isWritable() ? QStringLiteral("/proc") : locked.path();
        const QString path = dir + "/motion.csv";
        dialogs->saveAnswer = path;
        testutil::ModalCatcher catcher;
        QTest::mouseClick(plot->exportButton, Qt::LeftButton);
        QTRY_COMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes[0].title, QStringLiteral("Warning"));
        QCOMPARE(catcher.boxes[0].text, "Can't write to " + path);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(locked.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 0);
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The menu and the plot window follow a change of language.
    void russianTexts()
    {
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        QTranslator ru;
        QVERIFY(ru.load(":/translations/kvelta_ru_RU"));
        QCoreApplication::installTranslator(&ru);
        QTRY_COMPARE(w->menuView->title(), QStringLiteral("Вид"));
        QCOMPARE(w->actionAngular_velocity_plot->text(), QStringLiteral("График угловой скорости"));
        QCOMPARE(w->actionVectors->text(), QStringLiteral("Векторы момента импульса и угловой скорости"));
        QTRY_COMPARE(plot->windowTitle(), QStringLiteral("График угловой скорости"));
        QCOMPARE(plot->exportButton->text(), QStringLiteral("Экспорт данных в CSV…"));
        QCOMPARE(plot->driftRect->axis(QCPAxis::atBottom)->label(), QStringLiteral("модельное время, с"));
        QCoreApplication::removeTranslator(&ru);
        QTRY_COMPARE(w->menuView->title(), QStringLiteral("View"));
        QCOMPARE(w->menuBar()->actions().indexOf(w->menuView->menuAction()), 2); // before Help
    }

    // Off by default: the default scene shows neither colour.
    void vectorsOffByDefault()
    {
        QVERIFY(!w->actionVectors->isChecked());
        QVERIFY(!view()->drawVectors);
        const QImage img = frame();
        int yellow = 0, magenta = 0;
        centroid(img, isYellow, 0, &yellow);
        centroid(img, isMagenta, 0, &magenta);
        QCOMPARE(yellow, 0);
        QCOMPARE(magenta, 0);
    }

    // A body turned by hand: L = R·(Iω) in yellow and ω = R·ω in magenta, each of unit length,
    // where an independent computation puts them, in the view and in an exported image.
    void vectorsOfABodyTurnedByHand()
    {
        w->ui->Ell->setChecked(false);
        setPanel(1, 2, 3, 1, 0.5, 1);
        w->actionVectors->trigger();
        QVERIFY(view()->drawVectors);
        view()->setFocus();
        glmath::Mat B = glmath::identity();
        for (int i = 0; i < 45; ++i) {
            QTest::keyClick(view(), Qt::Key_U);
            B = glmath::mul(B, glmath::rotation(2, 1, 0, 0));
        }
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(view(), Qt::Key_W);
            B = glmath::mul(B, glmath::rotation(2, 0, 0, 1));
        }
        QVERIFY(glmath::maxDiff(B, view()->bodyMatrix) < 1e-5);

        const double wb[3] = {1, 0.5, 1}, lb[3] = {1, 1, 3};
        double L[3], W[3];
        for (int r = 0; r < 3; ++r) {
            L[r] = B[r] * lb[0] + B[4 + r] * lb[1] + B[8 + r] * lb[2];
            W[r] = B[r] * wb[0] + B[4 + r] * wb[1] + B[8 + r] * wb[2];
        }
        const double ln = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
        const double wn = std::sqrt(W[0] * W[0] + W[1] * W[1] + W[2] * W[2]);
        const QPointF lTip(0.9 * L[0] / ln, 0.9 * L[1] / ln), wTip(0.9 * W[0] / wn, 0.9 * W[1] / wn);
        // The case is chosen so that both tips lie clear of the body and of each other.
        QVERIFY(std::hypot(lTip.x(), lTip.y()) > 0.5 && std::hypot(wTip.x(), wTip.y()) > 0.5);
        QVERIFY(std::hypot(lTip.x() - wTip.x(), lTip.y() - wTip.y()) > 0.2);

        const QImage img = frame();
        QVERIFY2(isYellow(img.pixelColor(pixelAt(img, lTip.x(), lTip.y()))),
                 qPrintable(img.pixelColor(pixelAt(img, lTip.x(), lTip.y())).name()));
        QVERIFY2(isMagenta(img.pixelColor(pixelAt(img, wTip.x(), wTip.y()))),
                 qPrintable(img.pixelColor(pixelAt(img, wTip.x(), wTip.y())).name()));
        // Beyond the unit length there is neither.
        QVERIFY(!isYellow(img.pixelColor(pixelAt(img, 1.1 * L[0] / ln, 1.1 * L[1] / ln))));

        const QImage exported = view()->renderPixmap(400, 400, false).toImage();
        QCOMPARE(exported.size(), QSize(400, 400));
        QVERIFY(isYellow(exported.pixelColor(pixelAt(exported, lTip.x(), lTip.y()))));
        QVERIFY(isMagenta(exported.pixelColor(pixelAt(exported, wTip.x(), wTip.y()))));

        // Switched off again, they are gone.
        w->actionVectors->trigger();
        int yellow = -1;
        centroid(frame(), isYellow, 0, &yellow);
        QCOMPARE(yellow, 0);
    }

    // Loading a body makes a new view: the vectors stay on and the record follows it.
    void newBodyKeepsVectorsAndRecord()
    {
        w->actionVectors->trigger();
        QPointer<GLWidget> old(view());
        dialogs->openAnswer = work.filePath("cylinder.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QVERIFY(old.isNull()); // replaced
        QVERIFY(view()->drawVectors);
        QCOMPARE(record().size(), std::size_t(0));
        tick(3);
        QCOMPARE(record().size(), std::size_t(3));
        QCOMPARE(record().at(2).wy, view()->omegaY / view()->speed);
    }

    // In a free run L stays where it is while the body and ω move.
    void momentumArrowStaysPut()
    {
        w->ui->Ell->setChecked(false);
        w->ui->iterPerFrame->setValue(1000);
        setPanel(1, 2, 3, 2, 1, 0);
        w->actionVectors->trigger();
        QImage img = frame();
        int n0 = 0, m0 = 0;
        // Outside the triad's reach (0.7), where only the two vectors are drawn.
        const QPointF l0 = centroid(img, isYellow, 0.75, &n0);
        const QPointF w0 = centroid(img, isMagenta, 0.75, &m0);
        QVERIFY(n0 > 50 && m0 > 50);
        // L = (2, 2, 0) lies in the screen's plane, at 45°.
        const QPoint expected = pixelAt(img, 0.62, 0.62);
        QVERIFY(std::hypot(l0.x() - expected.x(), l0.y() - expected.y()) < 15);
        const glmath::Mat before = glmath::fromArray(view()->bodyMatrix);

        tick(300);
        img = frame();
        int n1 = 0, m1 = 0;
        const QPointF l1 = centroid(img, isYellow, 0.75, &n1);
        const QPointF w1 = centroid(img, isMagenta, 0.75, &m1);
        QVERIFY(glmath::maxDiff(before, view()->bodyMatrix) > 0.5); // the body has tumbled
        QVERIFY2(
            std::hypot(l1.x() - l0.x(), l1.y() - l0.y()) < 1.5,
            qPrintable(QString("L moved from (%1, %2) to (%3, %4)").arg(l0.x()).arg(l0.y()).arg(l1.x()).arg(l1.y())));
        QVERIFY(qAbs(n1 - n0) <= n0 / 20);
        // ω has moved around L meanwhile, so a vector fixed to the body would have been caught.
        QVERIFY(m1 == 0 || std::hypot(w1.x() - w0.x(), w1.y() - w0.y()) > 10);
    }
};

QTEST_MAIN(TestPlot)
#include "tst_plot.moc"
