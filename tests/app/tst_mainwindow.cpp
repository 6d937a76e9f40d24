// SPDX-License-Identifier: GPL-3.0-or-later
// The assembled main window: the panel driving the simulation, and the run control.
#include <QtTest>

#include <QLabel>
#include <QHelpEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolTip>
#include <QTranslator>

#include <cmath>

#include "glmath.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;

    GLWidget *view() const { return w->glWidget; }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) QMetaObject::invokeMethod(view(), "rotate");
    }
    void refresh() { QMetaObject::invokeMethod(w, "statusbarFPSupdate"); }
    QString buttonColour() const { return w->ui->pushButton->styleSheet(); }

private slots:
    void initTestCase()
    {
        // A settings file without presets: the panel keeps the form's own values.
        QVERIFY(testutil::prepareWindowFolders(home, work, "# nothing here yet\n"));
    }

    void init() { QVERIFY(testutil::startWindow(w)); }

    void cleanup()
    {
        delete w;
        w = nullptr;
        // No test here changes a preset or the appearance, so nothing may have been saved.
        QVERIFY(!QFile::exists(home.filePath(".kvelta/user.ini")));
    }

    void assembled()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Kvelta"));
        QCOMPARE(w->size(), QSize(775, 627));
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->ui->verticalLayout_2->indexOf(view()), 1); // behind the column's spacer
        QVERIFY(view()->width() > 300 && view()->height() > 300);

        QCOMPARE(w->settingsFile, QStringLiteral("default.ini"));
        QCOMPARE(w->userSettingsFile, home.path() + "/.kvelta/user.ini");
        QCOMPARE(w->lastSetting, -1);

        const QList<QLabel *> fields = {w->messageLabel, w->fpsLabel, w->omegaXLabel, w->omegaYLabel, w->omegaZLabel};
        const QStringList texts = {QString(), "<b>FPS</b>", "<font color=red>&omega;<sub>X</sub></font>",
                                   "<font color=green>&omega;<sub>Y</sub></font>",
                                   "<font color=blue>&omega;<sub>Z</sub></font>"};
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields[i]->text(), texts[i]);
            QCOMPARE(fields[i]->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
            QCOMPARE(fields[i]->parentWidget()->parentWidget(), static_cast<QWidget *>(w));
        }

        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
        QCOMPARE(buttonColour(), QStringLiteral("* { background-color: rgb(170,255,127) }"));
        QVERIFY(!view()->timer->isActive());
        QVERIFY(!w->statusTimer->isActive());

        // The form's values went into the view.
        QCOMPARE(view()->Ix, 1.0);
        QCOMPARE(view()->omegaX, 0.0025);
        QCOMPARE(view()->omegaY, 0.5);
        QCOMPARE(view()->omegaZ, 0.0025);
        QCOMPARE(view()->speed, 1.0);
        QCOMPARE(view()->iterPerFrame, 10);
        QCOMPARE(view()->kx, 0.0);
        QCOMPARE(view()->Imin, 1.0);
        QVERIFY(view()->drawEllipsoid);
        QVERIFY(!view()->drawLines);
        QVERIFY(view()->drawX && view()->drawY && view()->drawZ);
    }

    void momentChangeRestartsMotionKeepsOrientation()
    {
        w->ui->speed->setValue(2);
        tick(20);
        const glmath::Mat turned = glmath::fromArray(view()->bodyMatrix);
        QVERIFY(glmath::maxDiff(glmath::identity(), view()->bodyMatrix) > 1e-4);

        w->ui->Ix->setValue(1.5);
        w->ui->Iz->setValue(3);
        QCOMPARE(view()->Ix, 1.5);
        QCOMPARE(view()->Iz, 3.0);
        QCOMPARE(view()->kx, (3.0 - 1.0) / 1.5);
        QCOMPARE(view()->ky, (1.5 - 3.0) / 1.0);
        QCOMPARE(view()->kz, (1.0 - 1.5) / 3.0);
        QCOMPARE(view()->Imin, 1.0);
        QCOMPARE(view()->omegaX, 0.0025 * 2);
        QCOMPARE(view()->omegaY, 0.5 * 2);
        QCOMPARE(glmath::maxDiff(turned, view()->bodyMatrix), 0.0);
    }

    // One ω box writes its component alone, times the present Speed; the other two go on as
    // integrated.
    void omegaComponentAlone_data()
    {
        QTest::addColumn<double>("speed");
        QTest::newRow("speed 1") << 1.0;
        QTest::newRow("speed -2.5") << -2.5;
    }
    void omegaComponentAlone()
    {
        QFETCH(double, speed);
        w->ui->Iy->setValue(2);
        w->ui->Iz->setValue(3);
        w->ui->speed->setValue(speed);
        tick(30);
        const double oy = view()->omegaY, oz = view()->omegaZ;
        QVERIFY(oy != 0.5 * speed);
        w->ui->WX->setValue(1.25);
        QCOMPARE(view()->omegaX, 1.25 * speed);
        QCOMPARE(view()->omegaY, oy);
        QCOMPARE(view()->omegaZ, oz);
        w->ui->WZ->setValue(-0.75);
        QCOMPARE(view()->omegaZ, -0.75 * speed);
        QCOMPARE(view()->omegaY, oy);
    }

    void speedRescalesTheMotion()
    {
        w->ui->Iy->setValue(2);
        w->ui->Iz->setValue(3);
        tick(10);
        const double ox = view()->omegaX, oy = view()->omegaY, oz = view()->omegaZ;
        w->ui->speed->setValue(2);
        QCOMPARE(view()->omegaX, ox * 2 / 1);
        QCOMPARE(view()->omegaY, oy * 2 / 1);
        w->ui->speed->setValue(-1);
        QCOMPARE(view()->omegaY, oy * 2 * -1 / 2);
        QCOMPARE(view()->omegaZ, oz * 2 * -1 / 2);
        w->ui->speed->setValue(0);
        QCOMPARE(view()->omegaX, 0.0);
        QCOMPARE(view()->omegaY, 0.0);
        QCOMPARE(view()->omegaZ, 0.0);
        // From speed 0 the motion starts again from the panel.
        w->ui->speed->setValue(3);
        QCOMPARE(view()->omegaX, 0.0025 * 3);
        QCOMPARE(view()->omegaY, 0.5 * 3);
        QCOMPARE(view()->speed, 3.0);
    }

    void switchesAndIterations()
    {
        w->ui->iterPerFrame->setValue(12345);
        QCOMPARE(view()->iterPerFrame, 12345);
        w->ui->Ell->setChecked(false);
        QVERIFY(!view()->drawEllipsoid);

        w->ui->Draw->setChecked(true);
        QVERIFY(view()->drawLines);
        view()->updateGL();
        view()->updateGL();
        QVERIFY(view()->xLinesEnd > 2 && view()->yLinesEnd > 2 && view()->zLinesEnd > 2);
        const int y = view()->yLinesEnd, z = view()->zLinesEnd;

        w->ui->xb->setChecked(false); // clears X alone; the repaint records no X point
        QVERIFY(!view()->drawX);
        QCOMPARE(view()->xLinesEnd, 2);
        QCOMPARE(view()->yLinesEnd, y + 3);
        QCOMPARE(view()->zLinesEnd, z + 3);

        w->ui->xb->setChecked(true); // on again: nothing cleared, a new trace starts
        QCOMPARE(view()->xLinesEnd, 5);

        w->ui->Draw->setChecked(false);
        QCOMPARE(view()->xLinesEnd, 2);
        QCOMPARE(view()->yLinesEnd, 2);
        QCOMPARE(view()->zLinesEnd, 2);
    }

    void zeroMomentStaysFinite()
    {
        w->ui->Ix->setValue(0);
        w->ui->Iy->setValue(2);
        w->ui->WX->setValue(3);
        tick(50);
        for (double v : {view()->omegaX, view()->omegaY, view()->omegaZ, view()->kx, view()->ky, view()->kz})
            QVERIFY(std::isfinite(v));
        for (double m : view()->bodyMatrix) QVERIFY(std::isfinite(m));
        QCOMPARE(view()->Imin, 0.0);
    }

    void runControlLooks()
    {
        const QString green = "* { background-color: rgb(170,255,127) }";
        const QString orange = "* { background-color: rgb(255,170,127) }";
        const QString olive = "* { background-color: rgb(212,212,127) }";
        w->messageLabel->setText("old message");

        // Start: panel reloaded, both timers on, message cleared.
        view()->omegaY = 42;
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(view()->timer->isActive());
        QCOMPARE(view()->timer->interval(), 4);
        QVERIFY(w->statusTimer->isActive());
        QCOMPARE(w->statusTimer->interval(), 1000);
        QCOMPARE(view()->omegaY, 0.5);
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Stop"));
        QCOMPARE(buttonColour(), orange);
        QCOMPARE(w->messageLabel->text(), QString());

        // Stop keeps everything.
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(!view()->timer->isActive());
        QVERIFY(!w->statusTimer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
        QCOMPARE(buttonColour(), green);

        // Space-bar pause while running shows "Resume" at the next refresh.
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        view()->activateWindow();
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::keyClick(view(), Qt::Key_Space);
        QCOMPARE(view()->runState, 1);
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Stop"));
        const int frames = view()->frameCount;
        const double step = view()->timeStep;
        refresh();
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Resume"));
        QCOMPARE(buttonColour(), olive);
        QCOMPARE(view()->frameCount, frames); // a paused refresh measures nothing
        QCOMPARE(view()->timeStep, step);

        // Clicking Resume continues at once.
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(view()->timer->isActive());
        QCOMPARE(view()->runState, 0);
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Stop"));
        QCOMPARE(buttonColour(), orange);

        // Pause and resume with the space bar: the look follows at the next refresh.
        QTest::keyClick(view(), Qt::Key_Space);
        refresh();
        QTest::keyClick(view(), Qt::Key_Space);
        QCOMPARE(view()->runState, 2);
        QVERIFY(view()->timer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Resume"));
        refresh();
        QCOMPARE(view()->runState, 0);
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Stop"));
        QCOMPARE(buttonColour(), orange);

        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
    }

    void refreshFollowsRealTime_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("expected");
        QTest::newRow("200 ticks: already real time") << 200 << 0.005;
        QTest::newRow("100 ticks: a quarter of the way") << 100 << 0.00625;
        QTest::newRow("no tick: step kept") << 0 << 0.005;
    }

    void refreshFollowsRealTime()
    {
        QFETCH(int, frames);
        QFETCH(double, expected);
        view()->omegaX = 0.0025;
        view()->omegaY = -1234567.0;
        view()->omegaZ = 1e-7;
        view()->frameCount = frames;
        refresh();
        QCOMPARE(view()->timeStep, expected);
        QVERIFY(std::isfinite(view()->timeStep));
        QCOMPARE(view()->frameCount, 0);
        QCOMPARE(w->fpsLabel->text(), QStringLiteral("<b>FPS: %1</b>").arg(frames));
        QCOMPARE(w->omegaXLabel->text(), QStringLiteral("<font color=red>&omega;<sub>X</sub> = 0.0025</font>"));
        QCOMPARE(w->omegaYLabel->text(), QStringLiteral("<font color=green>&omega;<sub>Y</sub> = -1.23457e+06</font>"));
        QCOMPARE(w->omegaZLabel->text(), QStringLiteral("<font color=blue>&omega;<sub>Z</sub> = 1e-07</font>"));
    }

    // No status message changes the window's size, so that the window can always be made
    // narrower again: a long one is cut with an ellipsis, whole in the tooltip (before the
    // field's own tooltip), and the ω fields keep the room their values take, in Russian too.
    // The layout knows of the screen only through the window's width, and the test's screen
    // cannot be widened from inside the test (a fake screen would need another platform plugin,
    // without the GL of the view): the window as wide as a maximised one stands for each
    // screen, and the form's width for a window that was never resized.
    void statusMessageKeepsTheWindowSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cut");
        for (int width : {775, 1280, 1600}) {
            QTest::addRow("%d px, short", width) << width << "short" << false;
            QTest::addRow("%d px, a path of 175 characters", width) << width << "path" << true;
            QTest::addRow("%d px, Russian", width) << width << "Russian" << (width < 1600);
        }
    }

    void statusMessageKeepsTheWindowSize()
    {
        QFETCH(int, width);
        QFETCH(QString, message);
        QFETCH(bool, cut);
        QTranslator russian;
        const auto untranslate = qScopeGuard([&russian] { QCoreApplication::removeTranslator(&russian); });
        if (message == "Russian") {
            QVERIFY(russian.load(":/translations/kvelta_ru_RU"));
            QVERIFY(QCoreApplication::installTranslator(&russian));
        }
        w->resize(width, w->height());
        QTRY_COMPARE(w->width(), width);
        view()->omegaX = -0.123456; // the ω fields as wide as they get with six digits
        view()->omegaY = -123456;
        view()->omegaZ = 1.23457e-05;
        refresh();
        QVERIFY(testutil::settle());
        const QSize before = w->size();
        const int narrowest = w->minimumSizeHint().width();

        QString whole;
        if (message == "short") {
            w->messageLabel->setText("<small>Video export cancelled</small>");
            whole = "Video export cancelled";
        } else if (message == "path") {
            const QString path = "/home/teacher/" + QString(150, 'm') + "/teapot.obj";
            QCOMPARE(path.size(), 175);
            w->messageLabel->setText("<small>object " + path + " loaded</small>");
            whole = "object " + path + " loaded";
        } else {
            // A real message of the window: the note on moments no body has.
            w->ui->Iz->setValue(5);
            whole = QString::fromUtf8("Ни у одного реального тела нет таких моментов инерции: Iz = 5 больше, чем "
                                      "Ix + Iy = %1.")
                        .arg(QLocale().toString(view()->Ix + view()->Iy, 'g', 6));
            QCOMPARE(w->messageLabel->text(), "<small>" + whole + "</small>");
        }
        QVERIFY(testutil::settle());
        QCOMPARE(w->size(), before);
        QCOMPARE(w->minimumSizeHint().width(), narrowest);
        QVERIFY(w->statusBar()->rect().contains(w->messageLabel->geometry()));
        for (QLabel *field : {w->fpsLabel, w->omegaXLabel, w->omegaYLabel, w->omegaZLabel}) {
            QVERIFY2(field->width() >= field->sizeHint().width(), qPrintable(field->text()));
            QVERIFY(w->statusBar()->rect().contains(field->geometry()));
        }

        auto *label = static_cast<StatusMessageLabel *>(w->messageLabel);
        QCOMPARE(!label->showsWhole(), cut);
        auto tipShown = [label] {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(10, 5), label->mapToGlobal(QPoint(10, 5)));
            QCoreApplication::sendEvent(label, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipShown(), cut ? whole : QString());
        label->setToolTip("Ix = 1");
        QCOMPARE(tipShown(), cut ? whole + "\n\nIx = 1" : QString("Ix = 1"));
        QToolTip::hideText();

        // Cut or whole, the message is painted; gone, the window keeps its size.
        const QImage shown = label->grab().toImage();
        w->messageLabel->clear();
        QVERIFY(testutil::settle());
        QVERIFY(label->grab().toImage() != shown);
        QCOMPARE(w->size(), before);
    }

    void exitClosesWithoutSaving()
    {
        QVERIFY(w->isVisible());
        w->ui->actionE_xit->trigger();
        QVERIFY(!w->isVisible());
        // cleanup() checks that no settings file was written.
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
