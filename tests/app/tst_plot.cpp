// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu on a real main window: the record behind the live plot, the plot window with
// its CSV export, and the L and ω arrows in the 3D view, read back from real frames.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
#include "phaseportrait.h"
#include "plotwindow.h"
#include "poinsotcontrols.h"
#include "rigidbody.h"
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
    // The panel's area on screen, as the window measures it for its side windows.
    QRect panelOnScreen() const
    {
        const QRect area = w->ui->verticalLayout_3->geometry();
        return QRect(w->centralWidget()->mapToGlobal(area.topLeft()), area.size());
    }
    // The main window of the form's size at `at` on a desktop: its frame, the 3D view and the panel.
    static void mainWindowAt(const QPoint &at, QRect &main, QRect &view, QRect &panel)
    {
        main = QRect(at, QSize(775, 627));
        view = QRect(at + QPoint(10, 30), QSize(580, 565));
        panel = QRect(at + QPoint(595, 30), QSize(170, 570));
    }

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
            // The panel's motion: at Speed 2 it runs twice as fast as the clock.
            t += view()->timeStep * 2;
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
        // second's extremes (here 0.4 s of the panel's time: parts of five such buckets).
        auto checkCurves = [&]() {
            for (int k = 0; k < 5; ++k) {
                QCPGraph *g = k < 3 ? plot->omegaGraph[k] : plot->driftGraph[k - 3];
                QVERIFY(g->dataCount() >= 2 && g->dataCount() <= 3 * 5);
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

    // The plot and the CSV follow the panel's motion, whatever the Speed: the time is the
    // clock's times Speed and ω is in the panel's units. The first flip of the intermediate
    // axis comes at the same time on the axis at Speed 1 and at Speed 0.25 (four times later by
    // the clock), where a fine integration of the panel's values puts it. The sub-steps are
    // kept the same length in the panel's time, so that both runs integrate alike.
    void plotRunsOnThePanelsTime_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("iterPerFrame");
        QTest::newRow("Speed 1") << 1.0 << 100;
        QTest::newRow("Speed 0.25") << 0.25 << 25;
    }

    void plotRunsOnThePanelsTime()
    {
        QFETCH(double, speed);
        QFETCH(int, iterPerFrame);
        const double I[3] = {1, 2, 3}, start[3] = {0.1, 2, 0.1};
        // The reference: classical Runge–Kutta on the panel's values in steps of 1e-4 s, whose
        // error in the flip time is far below a millisecond.
        auto rate = [&I](const double *v, double *d) {
            d[0] = (I[1] - I[2]) / I[0] * v[1] * v[2];
            d[1] = (I[2] - I[0]) / I[1] * v[0] * v[2];
            d[2] = (I[0] - I[1]) / I[2] * v[0] * v[1];
        };
        double wr[3] = {start[0], start[1], start[2]}, flip = 0;
        for (double t = 0, h = 1e-4; wr[1] > 0 && t < 60; t += h) {
            double k[4][3], tmp[3];
            rate(wr, k[0]);
            for (int i = 0; i < 3; ++i) tmp[i] = wr[i] + h / 2 * k[0][i];
            rate(tmp, k[1]);
            for (int i = 0; i < 3; ++i) tmp[i] = wr[i] + h / 2 * k[1][i];
            rate(tmp, k[2]);
            for (int i = 0; i < 3; ++i) tmp[i] = wr[i] + h * k[2][i];
            rate(tmp, k[3]);
            const double before = wr[1];
            for (int i = 0; i < 3; ++i) wr[i] += h / 6 * (k[0][i] + 2 * k[1][i] + 2 * k[2][i] + k[3][i]);
            if (wr[1] <= 0) flip = t + h * before / (before - wr[1]);
        }
        QVERIFY(flip > 1 && flip < 10);

        w->ui->speed->setValue(speed);
        w->ui->iterPerFrame->setValue(iterPerFrame);
        w->LoadValues();
        view()->timeStep = 0.004;
        view()->setUpdatesEnabled(false); // the record is filled by the tick; no paint needed
        double recordFlip = 0;
        for (int n = 0; n < 20000 && recordFlip == 0; ++n) {
            tick();
            const std::size_t last = record().size() - 1;
            if (last > 0 && record().at(last).wy <= 0) recordFlip = record().at(last).t;
        }
        view()->setUpdatesEnabled(true);
        // Within two ticks of the panel's time, 8 ms at Speed 1.
        QVERIFY2(std::fabs(recordFlip - flip) < 0.008,
                 qPrintable(
                     QString("flip at %1 s on the plot's axis, %2 s in the panel's motion").arg(recordFlip).arg(flip)));
        const MotionSample &s = record().at(record().size() - 1);
        QCOMPARE(s.wy, view()->omegaY / speed);

        // The plot and its axis title say the same.
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        QCOMPARE((plot->omegaGraph[1]->data()->constEnd() - 1)->key, s.t);
        QCOMPARE(plot->driftRect->axis(QCPAxis::atBottom)->label(),
                 QStringLiteral("time of the panel's motion (clock × Speed), s"));
        QCOMPARE(plot->plot->axisRect()->axis(QCPAxis::atLeft)->label(), QStringLiteral("ω as on the panel, rad/s"));
    }

    // A negative Speed runs the panel's motion backwards: the time goes down from 0, the plot
    // shows the last minute of it, and a positive Speed afterwards turns back without a jump.
    void negativeSpeedRunsBackwards()
    {
        w->ui->speed->setValue(-1);
        w->LoadValues();
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        view()->timeStep = 0.25; // a minute in 240 ticks
        tick(40);
        plot->refresh();
        QCOMPARE(record().time(), -10.0);
        for (std::size_t i = 0; i < record().size(); ++i) {
            QCOMPARE(record().at(i).t, -0.25 * double(i + 1));
            QCOMPARE(record().at(i).wy, i + 1 == record().size() ? view()->omegaY / -1 : record().at(i).wy);
        }
        QCOMPARE(plot->plot->xAxis->range().lower, -60.0);
        QCOMPARE(plot->plot->xAxis->range().upper, 0.0);
        QCOMPARE((plot->omegaGraph[0]->data()->constBegin())->key, -10.0);

        tick(260);
        plot->refresh();
        QCOMPARE(record().time(), -75.0);
        QCOMPARE(record().size(), std::size_t(241));
        for (QCPGraph *g : plot->omegaGraph) {
            QCOMPARE(g->dataCount(), 241);
            QCOMPARE(g->data()->constBegin()->key, -75.0);
            QCOMPARE((g->data()->constEnd() - 1)->key, -15.0);
        }
        QCOMPARE(plot->plot->xAxis->range().lower, -75.0);
        QCOMPARE(plot->plot->xAxis->range().upper, -15.0);

        // Forward again: the same motion, retraced; the axis stays where it was.
        w->ui->speed->setValue(1);
        tick(20);
        plot->refresh();
        QCOMPARE(record().time(), -70.0);
        QCOMPARE(plot->plot->xAxis->range().lower, -75.0);
        QCOMPARE(plot->plot->xAxis->range().upper, -15.0);
        // Every point of every curve is a held sample of its time.
        for (int k = 0; k < 3; ++k) {
            QCPGraph *g = plot->omegaGraph[k];
            for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
                bool found = false;
                for (std::size_t i = 0; i < record().size() && !found; ++i) {
                    const MotionSample &m = record().at(i);
                    found = m.t == it->key && (k == 0 ? m.wx : k == 1 ? m.wy : m.wz) == it->value;
                }
                QVERIFY2(found, qPrintable(QString("curve %1 at t = %2").arg(k).arg(it->key)));
            }
        }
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
        QCOMPARE(w->messageLabel->text(), "<small>Written: " + work.filePath("motion.csv") + "</small>");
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
        QTRY_COMPARE(w->menuView->title(), QStringLiteral("&Вид"));
        QCOMPARE(w->actionAngular_velocity_plot->text(), QStringLiteral("График угловой скорости"));
        QCOMPARE(w->actionVectors->text(), QStringLiteral("Векторы момента импульса и угловой скорости"));
        QTRY_COMPARE(plot->windowTitle(), QStringLiteral("График угловой скорости"));
        QCOMPARE(plot->exportButton->text(), QStringLiteral("Экспорт данных в CSV…"));
        QCOMPARE(plot->driftRect->axis(QCPAxis::atBottom)->label(),
                 QStringLiteral("время движения на панели (часы × Скорость), с"));
        QCOMPARE(plot->plot->axisRect()->axis(QCPAxis::atLeft)->label(), QStringLiteral("ω как на панели, рад/с"));
        QCoreApplication::removeTranslator(&ru);
        QTRY_COMPARE(w->menuView->title(), QStringLiteral("&View"));
        QCOMPARE(w->menuBar()->actions().indexOf(w->menuView->menuAction()),
                 w->menuBar()->actions().indexOf(w->ui->menuHelp->menuAction()) - 1); // before Help
    }

    // Where the plot window goes, as a function of the screen's free area and the main window:
    // beside the main window where there is room, else over the 3D view, never over the panel.
    // The main window has the form's size, 775 × 627, with the view on the left and the panel
    // on the right, placed as a desktop would place it.
    void plotWindowPlace_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("mainAt");
        QTest::addColumn<bool>("mirrored");    // the panel on the left of the view
        QTest::addColumn<QString>("expected"); // right, left, below, above or view
        const QRect s1280(0, 0, 1280, 1024), s1600(0, 0, 1600, 1000);
        QTest::newRow("1600 × 1000, centred") << s1600 << QPoint(412, 186) << false << "view";
        QTest::newRow("1600 × 1000, at the corner") << s1600 << QPoint(0, 0) << false << "right";
        QTest::newRow("1600 × 1000, at the right edge") << s1600 << QPoint(825, 100) << false << "left";
        QTest::newRow("1600 × 1000 under a top bar, centred")
            << QRect(0, 32, 1600, 968) << QPoint(412, 200) << false << "view";
        QTest::newRow("1280 × 1024, at the corner") << s1280 << QPoint(0, 0) << false << "view";
        QTest::newRow("1280 × 1024, centred") << s1280 << QPoint(252, 198) << false << "view";
        QTest::newRow("1280 × 1024, mirrored") << s1280 << QPoint(0, 0) << true << "view";
        QTest::newRow("1280 × 1400, room below") << QRect(0, 0, 1280, 1400) << QPoint(100, 0) << false << "below";
        QTest::newRow("2560 × 1440, centred") << QRect(0, 0, 2560, 1440) << QPoint(892, 406) << false << "right";
        QTest::newRow("second screen to the right")
            << QRect(1600, 0, 1600, 1000) << QPoint(2012, 186) << false << "view";
        QTest::newRow("800 × 600, smaller than both windows")
            << QRect(0, 0, 800, 600) << QPoint(0, 0) << false << "view";
    }

    void plotWindowPlace()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, mainAt);
        QFETCH(bool, mirrored);
        QFETCH(QString, expected);
        const QRect main(mainAt, QSize(775, 627));
        QRect view(mainAt + QPoint(10, 30), QSize(580, 565));
        QRect panel(mainAt + QPoint(595, 30), QSize(170, 570));
        if (mirrored) {
            panel.moveLeft(mainAt.x() + 10);
            view.moveLeft(mainAt.x() + 185);
        }
        const QSize size(640, 520);
        const QRect r = kvelta::plotWindowPlace(available, main, panel, view, size);

        QVERIFY2(available.contains(r),
                 qPrintable(QString("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QVERIFY(!r.intersects(panel));
        if (expected == "right") {
            QCOMPARE(r.size(), size);
            QVERIFY(r.left() > main.right() && r.left() - main.right() < 20);
            QCOMPARE(r.top(), main.top());
        } else if (expected == "left") {
            QCOMPARE(r.size(), size);
            QVERIFY(r.right() < main.left() && main.left() - r.right() < 20);
        } else if (expected == "below") {
            QCOMPARE(r.size(), size);
            QVERIFY(r.top() > main.bottom() && r.top() - main.bottom() < 20);
        } else {
            // Over the view, as much of it as fits beside the panel, and as large as it has room.
            QVERIFY(r.intersects(view));
            QVERIFY(!r.intersects(panel));
            const QRect room = available & main;
            const int across = mirrored ? room.right() - panel.right() : panel.left() - room.left();
            QVERIFY2(r.width() >= qMin(size.width(), across - 20), qPrintable(QString::number(r.width())));
            QVERIFY(r.height() >= qMin(size.height(), available.height()));
        }
    }

    // The drifts read in ppm while they are small and in per cent past 1 % (explicit Euler with
    // a coarse step drifts by tens of per cent): the axis's unit, its tick labels and the legend's
    // latest values follow; a new motion starts in ppm again.
    void driftUnitFollowsItsSize_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("percent");
        QTest::newRow("fine steps: ppm") << 0.002 << false;
        QTest::newRow("coarse steps: per cent") << 0.2 << true;
    }

    void driftUnitFollowsItsSize()
    {
        QFETCH(double, step);
        QFETCH(bool, percent);
        setPanel(1, 2, 3, 0.1, 2, 0.1);
        w->ui->iterPerFrame->setValue(1);
        w->LoadValues();
        view()->timeStep = step;
        tick(100);
        double largest = 0;
        for (std::size_t i = 0; i < record().size(); ++i)
            largest = std::max({largest, std::fabs(record().energyDriftPpm(record().at(i))),
                                std::fabs(record().momentumDriftPpm(record().at(i)))});
        QCOMPARE(largest > 1e4, percent);

        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        plot->refresh();
        plot->plot->replot();
        QCPAxis *axis = plot->driftRect->axis(QCPAxis::atLeft);
        QCOMPARE(axis->label(), percent ? QString("drift since start, %") : QString("drift since start, ppm"));
        const double perUnit = percent ? 1e4 : 1;
        const QVector<double> ticks = axis->tickVector();
        const QVector<QString> labels = axis->tickVectorLabels();
        QVERIFY(ticks.size() >= 2);
        QCOMPARE(labels.size(), ticks.size());
        for (int i = 0; i < ticks.size(); ++i) {
            bool ok = false;
            const double shown = labels[i].toDouble(&ok);
            QVERIFY2(ok, qPrintable(labels[i]));
            // Six significant digits.
            QVERIFY2(std::fabs(shown - ticks[i] / perUnit) <= 1e-5 * std::fabs(ticks[i] / perUnit) + 1e-12,
                     qPrintable(labels[i] + " for " + QString::number(ticks[i])));
        }
        const MotionSample &last = record().at(record().size() - 1);
        QCOMPARE(plot->driftGraph[0]->name(),
                 "2E  " + QString::number(record().energyDriftPpm(last) / perUnit, 'g', 3) + (percent ? " %" : " ppm"));

        w->LoadValues();
        plot->refresh();
        QCOMPARE(axis->label(), QString("drift since start, ppm"));
    }

    // Both side windows follow the one rule each time they are shown: after the main window has
    // moved, the place is worked out afresh from where it is now (and never over its panel);
    // a second side window keeps clear of the first where the screen has room for that.
    void sideWindowPlaceFollowsTheMainWindow_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("firstAt");
        QTest::addColumn<QPoint>("thenAt");
        QTest::addColumn<QString>("then"); // where the plot goes the second time: right, left or view
        const QRect s1280(0, 0, 1280, 1024), s1600(0, 0, 1600, 1000);
        QTest::newRow("1600 × 1000: the corner, then the right edge")
            << s1600 << QPoint(0, 0) << QPoint(825, 100) << "left";
        QTest::newRow("1600 × 1000: the corner, then centred") << s1600 << QPoint(0, 0) << QPoint(412, 186) << "view";
        QTest::newRow("1600 × 1000: the right edge, then the corner")
            << s1600 << QPoint(825, 100) << QPoint(0, 0) << "right";
        QTest::newRow("1280 × 1024: the corner, then centred") << s1280 << QPoint(0, 0) << QPoint(252, 198) << "view";
        QTest::newRow("1280 × 1024: centred, then the right edge")
            << s1280 << QPoint(252, 198) << QPoint(505, 0) << "view";
    }

    void sideWindowPlaceFollowsTheMainWindow()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, firstAt);
        QFETCH(QPoint, thenAt);
        QFETCH(QString, then);
        const QSize plotSize(640, 520), portraitSize(520, 560);
        QRect main, view, panel;
        mainWindowAt(firstAt, main, view, panel);
        const QRect first = kvelta::plotWindowPlace(available, main, panel, view, plotSize);
        QVERIFY(!first.intersects(panel));

        mainWindowAt(thenAt, main, view, panel);
        const QRect plot = kvelta::plotWindowPlace(available, main, panel, view, plotSize);
        QVERIFY(available.contains(plot));
        QVERIFY(!plot.intersects(panel));
        QVERIFY(plot != first);
        if (then == "right")
            QCOMPARE(plot.topLeft(), QPoint(main.right() + 9, main.top()));
        else if (then == "left")
            QCOMPARE(plot.topLeft(), QPoint(main.left() - 8 - plotSize.width(), main.top()));
        else
            QVERIFY(plot.intersects(view) && !plot.intersects(main.adjusted(0, 0, 0, -main.height() + 30)));

        // The phase portrait, with the plot open: the same rule, clear of the plot beside the main
        // window, and over the view covering as little of the plot as the room allows.
        const QRect portrait = kvelta::plotWindowPlace(available, main, panel, view, portraitSize, plot);
        QVERIFY(available.contains(portrait));
        QVERIFY(!portrait.intersects(panel));
        if (!portrait.intersects(main)) {
            QVERIFY(!portrait.intersects(plot));
        } else {
            const QRect both = portrait & plot;
            QVERIFY(qint64(both.width()) * both.height() < qint64(portrait.width()) * portrait.height() / 2);
        }
    }

    // On the test's screen: shown, hidden, and shown again after the main window has moved, the
    // plot leaves the panel free each time; so does the phase portrait opened beside it.
    void sideWindowsArePlacedEachTimeShown()
    {
        QScreen *screen = w->screen();
        // At the right edge of the screen: the plot goes over the view, left of the panel, where
        // the panel will be once the window has moved to the left edge.
        const QPoint first(screen->availableGeometry().right() + 1 - w->frameGeometry().width(), 0);
        w->move(first);
        QTRY_COMPARE(w->pos(), first);
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        QVERIFY(!plot->frameGeometry().intersects(panelOnScreen()));
        w->actionAngular_velocity_plot->trigger();
        QTRY_VERIFY(!plot->isVisible());

        w->move(0, 200);
        QTRY_COMPARE(w->pos(), QPoint(0, 200));
        QVERIFY(openPlot() == plot);
        const QRect panel = panelOnScreen();
        QVERIFY(panel.contains(w->ui->pushButton->mapToGlobal(QPoint(2, 2))));
        QVERIFY2(!plot->frameGeometry().intersects(panel),
                 qPrintable(QString("plot at %1,%2").arg(plot->frameGeometry().x()).arg(plot->frameGeometry().y())));
        QVERIFY(screen->availableGeometry().contains(plot->frameGeometry()));

        w->poinsotControls->phasePortrait->trigger();
        PhasePortrait *portrait = w->poinsotControls->portrait;
        QVERIFY(portrait && QTest::qWaitForWindowExposed(portrait));
        QVERIFY(!portrait->frameGeometry().intersects(panel));
        QVERIFY(screen->availableGeometry().contains(portrait->frameGeometry()));
        QVERIFY(portrait->frameGeometry() != plot->frameGeometry());
    }

    // The same on the screen the tests run on: the plot window opened from the View menu
    // leaves every pixel of the panel as it was, Start among them.
    void plotWindowLeavesThePanelFree()
    {
        w->move(0, 0);
        QTRY_COMPARE(w->pos(), QPoint(0, 0));
        QWidget *central = w->centralWidget();
        const QRect panel(central->mapToGlobal(w->ui->verticalLayout_3->geometry().topLeft()),
                          w->ui->verticalLayout_3->geometry().size());
        QVERIFY(panel.contains(w->ui->pushButton->mapToGlobal(QPoint(2, 2))));
        QScreen *screen = w->screen();
        auto shot = [screen, panel] {
            return screen->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height()).toImage();
        };
        // Settled: two looks in a row find the same.
        QImage before = shot();
        QVERIFY(QTest::qWaitFor([&] {
            const QImage now = shot();
            const bool same = now == before;
            before = now;
            return same;
        }));

        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        QVERIFY(plot->isVisible());
        const QRect frame = plot->frameGeometry();
        QVERIFY(screen->availableGeometry().contains(frame));
        QVERIFY2(!frame.intersects(panel), qPrintable(QString("plot %1,%2 %3×%4, panel from x = %5")
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())
                                                          .arg(panel.x())));
        QVERIFY(frame.intersects(QRect(view()->mapToGlobal(QPoint(0, 0)), view()->size())));
        QTRY_VERIFY(plot->plot->isVisible());
        QVERIFY(testutil::settle());
        QCOMPARE(shot(), before);
    }

    // The legends stay out of the curves (above each plot), so that scrolling data never runs
    // under them; 2E, drawn white, shows where it equals |L|² (a sphere: both drifts are 0).
    void legendsAndEqualDriftsStayVisible()
    {
        setPanel(1, 1, 1, 0.5, 0.5, 0.5);
        w->LoadValues();
        view()->timeStep = 0.1;
        tick(300);
        PlotWindow *plot = openPlot();
        QVERIFY(plot);
        plot->refresh();
        QCPAxisRect *rects[2] = {plot->plot->axisRect(), plot->driftRect};
        QCPLegend *legends[2] = {plot->plot->legend, plot->driftLegend};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(legends[i]->visible());
            QVERIFY2(!legends[i]->outerRect().intersects(rects[i]->rect()), qPrintable(QString::number(i)));
        }
        // The drift curves in the drift plot's area, away from its legend.
        const QImage img = plot->plot->toPixmap().toImage();
        int white = 0, orange = 0;
        const QRect area = plot->driftRect->rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (plot->driftLegend->outerRect().contains(x, y)) continue;
                const QRgb c = img.pixel(x, y);
                white += c == qRgb(230, 230, 230);
                orange += c == qRgb(255, 170, 0);
            }
        QVERIFY2(white > 50 && orange > 50, qPrintable(QString("white %1, orange %2").arg(white).arg(orange)));
    }

    // The longer of the two arrows reaches close to the edge of the view but stays inside it,
    // in a view wider than tall (where the drawing's square overhangs at top and bottom).
    void vectorsFitTheView_data()
    {
        QTest::addColumn<double>("omegaGrowth"); // |ω| now over |ω| at the start
        QTest::newRow("L and ω as at the start") << 1.0;
        QTest::newRow("ω twice as long as at the start") << 2.0;
    }

    void vectorsFitTheView()
    {
        QFETCH(double, omegaGrowth);
        w->ui->Ell->setChecked(false);
        w->resize(900, 560);
        QTRY_VERIFY(view()->width() > view()->height() + 100);
        // L and ω both point nearly straight up, apart from the triad's Y arrow; ω is within
        // 0.2 % of its longest in this motion.
        setPanel(2, 1, 3, 0.3, 3, 0);
        w->actionVectors->trigger();
        view()->omegaAtStart /= omegaGrowth;
        // The zoom scales the body and its triad, not the vectors: small, they hide no arrow.
        view()->zoom = 0.25f;
        const QImage img = frame();
        const QPoint centre = pixelAt(img, 0, 0);
        auto reach = [&img, &centre](const std::function<bool(const QColor &)> &is, bool *atEdge) {
            double far = 0;
            *atEdge = false;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    if (!is(img.pixelColor(x, y))) continue;
                    far = std::max(far, std::hypot(x - centre.x(), y - centre.y()));
                    if (y < 2 || x < 2 || y >= img.height() - 2 || x >= img.width() - 2) *atEdge = true;
                }
            return far;
        };
        bool lEdge = false, wEdge = false;
        const double lFar = reach(isYellow, &lEdge), wFar = reach(isMagenta, &wEdge);
        const double half = img.height() / 2.0;
        QVERIFY2(!lEdge && !wEdge, qPrintable(QString("L to %1 px, ω to %2 px of %3").arg(lFar).arg(wFar).arg(half)));
        const double longer = std::max(lFar, wFar);
        QVERIFY2(longer < half && longer > 0.85 * half, qPrintable(QString::number(longer / half)));
        // ω twice its start: twice as long as L.
        if (omegaGrowth > 1) QVERIFY2(std::fabs(wFar / lFar - 2) < 0.1, qPrintable(QString::number(wFar / lFar)));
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

    // A body turned by hand: L = R·(Iω) in yellow and ω = R·ω in magenta, both as long as the
    // view shows (ω has its start length), where an independent computation puts them, in the
    // view and in an exported image.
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
        // Nine tenths of the way to the tips: the arrows are vectorReach() long when ω is at its
        // longest in the motion, now that much shorter.
        const double now = std::sqrt(wb[0] * wb[0] + wb[1] * wb[1] + wb[2] * wb[2]);
        const double shorter = now / kvelta::largestAngularSpeed(1, 2, 3, wb[0], wb[1], wb[2]);
        const double r = 0.9 * shorter * GLWidget::vectorReach(view()->width(), view()->height());
        const QPointF lTip(r * L[0] / ln, r * L[1] / ln), wTip(r * W[0] / wn, r * W[1] / wn);
        // The case is chosen so that both tips lie clear of the body and of each other.
        QVERIFY(std::hypot(lTip.x(), lTip.y()) > 0.5 && std::hypot(wTip.x(), wTip.y()) > 0.5);
        QVERIFY(std::hypot(lTip.x() - wTip.x(), lTip.y() - wTip.y()) > 0.2);

        const QImage img = frame();
        QVERIFY2(isYellow(img.pixelColor(pixelAt(img, lTip.x(), lTip.y()))),
                 qPrintable(img.pixelColor(pixelAt(img, lTip.x(), lTip.y())).name()));
        QVERIFY2(isMagenta(img.pixelColor(pixelAt(img, wTip.x(), wTip.y()))),
                 qPrintable(img.pixelColor(pixelAt(img, wTip.x(), wTip.y())).name()));
        // Beyond the unit length there is neither.
        QVERIFY(!isYellow(img.pixelColor(pixelAt(img, 1.2 * r * L[0] / ln, 1.2 * r * L[1] / ln))));

        // A square image shows the whole square: the arrows are longer there.
        const QImage exported = view()->renderPixmap(400, 400, false).toImage();
        QCOMPARE(exported.size(), QSize(400, 400));
        const double e = 0.9 * shorter * GLWidget::vectorReach(400, 400);
        QVERIFY(isYellow(exported.pixelColor(pixelAt(exported, e * L[0] / ln, e * L[1] / ln))));
        QVERIFY(isMagenta(exported.pixelColor(pixelAt(exported, e * W[0] / wn, e * W[1] / wn))));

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
        // L = (2, 2, 0) lies in the screen's plane, at 45°; the centroid of its part beyond
        // 0.75 lies halfway out to its tip, which ω's longest length in this motion sets.
        const double tip = GLWidget::vectorReach(img.width(), img.height()) * std::sqrt(5.0)
                           / kvelta::largestAngularSpeed(1, 2, 3, 2, 1, 0);
        const double mid = (0.75 + tip) / 2 / std::sqrt(2.0);
        const QPoint expected = pixelAt(img, mid, mid);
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
