// SPDX-License-Identifier: GPL-3.0-or-later
// The Simulation menu on a real main window: the exact motion in place of the classic method, the
// controls that keep their meaning in it, the choice kept in the settings file across a restart,
// the ghost of the exact motion beside the classic one and the angle the plot shows between them.
// The closed form itself is tested against a numerical reference in tests/physics.
#include <QtTest>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <qcustomplot.h>

#include <cmath>

#include "exactmotion.h"
#include "rowmajor.h"
#include "glframe.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "motion.h"
#include "motionrecord.h"
#include "rigidbody.h"
#include "plotwindow.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

namespace {

const double kDegrees = 180 / 3.14159265358979323846;

// The orientation in a view's bodyMatrix, row-major: the body axes are its columns.
struct Rotation {
    double m[9];
};

Rotation rotationOf(const double bodyMatrix[16])
{
    Rotation r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[3 * row + col] = bodyMatrix[4 * col + row];
    return r;
}

// The nearest rotation to m, by Newton's iteration X ← (X + X⁻ᵀ)/2 for the polar factor. The
// classic method's body matrix passes through single precision at every sub-step and is only
// near a rotation; the orientation it stands for is the nearest rotation.
Rotation nearestRotation(Rotation x)
{
    for (int iteration = 0; iteration < 20; ++iteration) {
        const double *m = x.m;
        const double c[9] = {m[4] * m[8] - m[5] * m[7], m[5] * m[6] - m[3] * m[8], m[3] * m[7] - m[4] * m[6],
                             m[2] * m[7] - m[1] * m[8], m[0] * m[8] - m[2] * m[6], m[1] * m[6] - m[0] * m[7],
                             m[1] * m[5] - m[2] * m[4], m[2] * m[3] - m[0] * m[5], m[0] * m[4] - m[1] * m[3]};
        const double det = m[0] * c[0] + m[1] * c[1] + m[2] * c[2]; // c: the cofactors, X⁻ᵀ = c / det
        for (int i = 0; i < 9; ++i) x.m[i] = (x.m[i] + c[i] / det) / 2;
    }
    return x;
}

// The angle of the turn from a to b, from the trace of aᵀ·b; written here afresh.
double degreesBetween(const Rotation &rawA, const Rotation &rawB)
{
    const Rotation a = nearestRotation(rawA), b = nearestRotation(rawB);
    double trace = 0;
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) trace += a.m[3 * r + i] * b.m[3 * r + i];
    return std::acos(qBound(-1.0, (trace - 1) / 2, 1.0)) * kDegrees;
}

double largestDifference(const Rotation &a, const Rotation &b)
{
    double d = 0;
    for (int i = 0; i < 9; ++i) d = std::fmax(d, std::fabs(a.m[i] - b.m[i]));
    return d;
}

} // namespace

class TestExactMode : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    testutil::ScriptedDialogs *dialogs = nullptr;

    GLWidget *view() const { return w->glWidget; }
    QString userIni() const { return home.filePath(".kvelta/user.ini"); }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) QVERIFY(QMetaObject::invokeMethod(view(), "rotate"));
    }
    // Many ticks without painting each: the motion and the record are the same.
    void run(int n)
    {
        view()->setUpdatesEnabled(false);
        tick(n);
        view()->setUpdatesEnabled(true);
    }
    // What Start does before its timer runs, with a fixed tick so that times are known.
    void startByHand(double timeStep = 0.01)
    {
        view()->timeStep = timeStep;
        w->LoadValues();
    }
    Rotation body() const { return rotationOf(view()->bodyMatrix); }
    double omegaLength() const
    {
        return std::sqrt(view()->omegaX * view()->omegaX + view()->omegaY * view()->omegaY
                         + view()->omegaZ * view()->omegaZ);
    }
    void setExact(bool on)
    {
        (on ? w->ui->actionMotionExact : w->ui->actionMotionClassic)->trigger();
        QCOMPARE(view()->exactMotion, on);
    }

private slots:
    void initTestCase()
    {
        // The first preset is in the panel when the window opens.
        QVERIFY(
            testutil::prepareWindowFolders(home, work,
                                           "[Flip]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=2\nWz=0.1\nSpeed=1\niterPerFrame=100\n"
                                           "[Top]\nIx=1\nIy=1\nIz=2\nWx=0.5\nWy=0\nWz=3\nSpeed=1\niterPerFrame=100\n"));
    }

    void init()
    {
        QFile::remove(userIni()); // each test starts from the shipped presets: Classic
        QVERIFY(testutil::startWindow(w, dialogs));
        QTRY_VERIFY(view()->isValid() && view()->height() > 400);
        QVERIFY(!view()->exactMotion);
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        delete w;
        w = nullptr;
    }

    // The menu: Classic at first, the two methods exclusive, the ghost off.
    void menuStartsClassic()
    {
        QVERIFY(w->ui->actionMotionClassic->isChecked());
        QVERIFY(!w->ui->actionMotionExact->isChecked());
        QVERIFY(!w->ui->actionExactGhost->isChecked());
        setExact(true);
        QVERIFY(!w->ui->actionMotionClassic->isChecked());
        setExact(false);
        QVERIFY(!w->ui->actionMotionExact->isChecked());
    }

    // Classic → Exact in the middle of a run gives the true motion of what the panel started: the
    // body takes the ghost's state, the exact motion from the last start at the current time,
    // however far the classic method drifted (2 sub-steps a tick for 30 s drift it a lot), and the
    // drift curves come back to 0. Exact → Classic goes on from where the body is.
    void switchingToExactTakesTheTrueMotion()
    {
        w->ui->iterPerFrame->setValue(2);
        startByHand();
        const double panel[3] = {0.1, 2, 0.1};
        QCOMPARE(view()->omegaY, panel[1]);
        const Rotation start = body();
        const kvelta::ExactMotion truth(1, 2, 3, rowmajor::vec(panel), rowmajor::matrix(start.m));
        const double twoE = 1 * 0.01 + 2 * 4 + 3 * 0.01;
        run(3000); // 30 s
        const kvelta::MotionRecord &record = *w->motionRecord;
        QVERIFY2(std::fabs(record.energyDriftPpm(record.at(record.size() - 1))) > 1e4,
                 "the classic method should have drifted by more than 1 %");

        setExact(true);
        double wt[3];
        Rotation expected;
        rowmajor::at(truth, view()->exactTime, wt, expected.m);
        const double w1[3] = {view()->omegaX, view()->omegaY, view()->omegaZ};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::fabs(w1[i] - wt[i]) < 1e-9,
                     qPrintable(QString("ω%1 %2, exact %3").arg(i).arg(w1[i]).arg(wt[i])));
        QVERIFY(std::fabs(kvelta::twiceKineticEnergy(1, 2, 3, w1[0], w1[1], w1[2]) - twoE) < 1e-9 * twoE);
        QVERIFY(largestDifference(body(), expected) < 1e-9);
        QCOMPARE(view()->exactApart, 0.0);
        // The next tick is the exact motion's, and the plot's drift is gone.
        tick();
        rowmajor::at(truth, view()->exactTime, wt, expected.m);
        QVERIFY(largestDifference(body(), expected) < 1e-9);
        const kvelta::MotionSample &last = record.at(record.size() - 1);
        QVERIFY2(std::fabs(record.energyDriftPpm(last)) < 1e-3 && std::fabs(record.momentumDriftPpm(last)) < 1e-3,
                 qPrintable(QString("drift %1 ppm").arg(record.energyDriftPpm(last))));
        QCOMPARE(last.apart, 0.0);

        // Back to Classic: no jump; the next tick turns the body by one tick's worth.
        const Rotation before = body();
        const double oneTick = omegaLength() * view()->timeStep * kDegrees;
        setExact(false);
        QCOMPARE(largestDifference(before, body()), 0.0);
        tick();
        const double moved = degreesBetween(before, body());
        QVERIFY2(moved > 0.5 * oneTick && moved < 1.05 * oneTick + 1e-4,
                 qPrintable(QString("turned by %1° in a tick of %2°").arg(moved).arg(oneTick)));
    }

    // The sub-steps of a tick are of no account in Exact mode: the same ticks with 10 or 1000 of
    // them give the very same body, and 2E and |L|² stay at their start value to rounding.
    void exactModeIgnoresSubStepsAndKeepsTheInvariants()
    {
        setExact(true);
        QVector<Rotation> ends;
        for (double iter : {10.0, 1000.0}) {
            w->ui->iterPerFrame->setValue(iter);
            for (int i = 0; i < 16; ++i) view()->bodyMatrix[i] = (i % 5 == 0) ? 1 : 0;
            startByHand();
            run(3000); // 30 s: a dozen flips at this ω
            ends << body();
        }
        QCOMPARE(largestDifference(ends[0], ends[1]), 0.0);
        // Drift in the plot's units: 1e-6 ppm is 1e-12 of the value, a few hundred roundings.
        const kvelta::MotionRecord &record = *w->motionRecord;
        QVERIFY(record.size() > 1000);
        double worst = 0;
        for (std::size_t i = 0; i < record.size(); ++i)
            worst = std::fmax(worst, std::fmax(std::fabs(record.energyDriftPpm(record.at(i))),
                                               std::fabs(record.momentumDriftPpm(record.at(i)))));
        QVERIFY2(worst <= 1e-6, qPrintable(QString("drift %1 ppm").arg(worst)));
        // The classic method, for comparison, gains energy at every flip.
        setExact(false);
        w->ui->iterPerFrame->setValue(10);
        startByHand();
        run(3000);
        const double classic = record.energyDriftPpm(record.at(record.size() - 1));
        QVERIFY2(classic > 100, qPrintable(QString("classic drift %1 ppm").arg(classic)));
    }

    // Speed, a moment from the panel, Space and Start behave in Exact mode as in Classic.
    void controlsKeepTheirMeaning_data()
    {
        QTest::addColumn<bool>("exact");
        QTest::newRow("classic") << false;
        QTest::newRow("exact") << true;
    }

    void controlsKeepTheirMeaning()
    {
        QFETCH(bool, exact);
        setExact(exact);
        startByHand();
        run(100);

        // Speed rescales ω and the body goes on from where it is.
        const double w1[3] = {view()->omegaX, view()->omegaY, view()->omegaZ};
        Rotation before = body();
        w->ui->speed->setValue(2);
        QCOMPARE(view()->omegaX, w1[0] * 2);
        QCOMPARE(view()->omegaZ, w1[2] * 2);
        tick();
        QVERIFY(degreesBetween(before, body()) < 1.05 * omegaLength() * 0.01 * kDegrees + 1e-4);
        // A negative speed plays the motion backwards: the same number of ticks brings the body
        // back. Exactly so in Exact mode (to rounding); the classic method only to its error.
        run(99);
        const Rotation there = body();
        w->ui->speed->setValue(-2);
        run(100);
        const double back = degreesBetween(there, body());
        QVERIFY(degreesBetween(before, there) > 10);
        const double returned = degreesBetween(before, body());
        if (exact)
            QVERIFY2(largestDifference(before, body()) < 1e-9,
                     qPrintable(QString("%1 from where it was").arg(largestDifference(before, body()))));
        else
            QVERIFY2(returned < 2, qPrintable(QString("%1° from where it was").arg(returned)));
        QVERIFY(back > 10);

        // A moment from the panel: ω from the panel again, the body where it was.
        before = body();
        w->ui->speed->setValue(1);
        w->ui->Ix->setValue(1.5);
        QCOMPARE(view()->Ix, 1.5);
        QCOMPARE(view()->omegaY, 2.0);
        QCOMPARE(largestDifference(before, body()), 0.0);
        tick();
        QVERIFY(degreesBetween(before, body()) < 1.05 * omegaLength() * 0.01 * kDegrees + 1e-4);

        // Start runs the timer; Space pauses and resumes; stopped, Space resets the body, and the
        // next start begins from the reset orientation.
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(view()->timer->isActive());
        before = body();
        QTRY_VERIFY(degreesBetween(before, body()) > 0.1);
        view()->activateWindow();
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::keyClick(view(), Qt::Key_Space);
        QVERIFY(!view()->timer->isActive());
        QCOMPARE(view()->runState, 1);
        QTest::keyClick(view(), Qt::Key_Space);
        QVERIFY(view()->timer->isActive());
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton); // Stop
        QVERIFY(!view()->timer->isActive());
        QTest::keyClick(view(), Qt::Key_Space);
        Rotation identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        QCOMPARE(largestDifference(body(), identity), 0.0);
        view()->timeStep = 0.01;
        w->LoadValues();
        tick();
        const double first = degreesBetween(identity, body());
        QVERIFY2(first > 0.5 * omegaLength() * 0.01 * kDegrees && first < 1.05 * omegaLength() * 0.01 * kDegrees,
                 qPrintable(QString("%1° in the first tick").arg(first)));
    }

    // The choice is kept in the user's settings file and comes back with the next window;
    // Classic writes no line for it.
    void settingSurvivesARestart()
    {
        setExact(true);
        QVERIFY(testutil::readAll(userIni()).contains("\nMotion=Exact\n"));
        delete w;
        w = nullptr;
        QVERIFY(testutil::startWindow(w, dialogs));
        QTRY_VERIFY(view()->isValid());
        QVERIFY(w->ui->actionMotionExact->isChecked());
        QVERIFY(view()->exactMotion);
        // It runs the exact motion at once.
        startByHand();
        const double w0[3] = {view()->omegaX, view()->omegaY, view()->omegaZ};
        const Rotation start = body();
        tick(10);
        double wt[3];
        Rotation expected;
        rowmajor::at(kvelta::ExactMotion(1, 2, 3, rowmajor::vec(w0), rowmajor::matrix(start.m)), view()->exactTime, wt,
                     expected.m);
        QVERIFY(largestDifference(body(), expected) < 1e-12);

        setExact(false);
        QVERIFY(!testutil::readAll(userIni()).contains("Motion"));
        delete w;
        w = nullptr;
        QVERIFY(testutil::startWindow(w, dialogs));
        QVERIFY(w->ui->actionMotionClassic->isChecked());
        QVERIFY(!view()->exactMotion);

        // The other two methods are kept the same way.
        const std::pair<QAction * Ui_MainWindowClass::*, kvelta::MotionMethod> others[] = {
            {&Ui_MainWindowClass::actionMotionRK4, kvelta::MotionMethod::RungeKutta4},
            {&Ui_MainWindowClass::actionMotionMidpoint, kvelta::MotionMethod::Midpoint}};
        for (const auto &other : others) {
            (w->ui->*other.first)->trigger();
            QCOMPARE(view()->motion().method(), other.second);
            const QByteArray line = QByteArray("\nMotion=") + kvelta::motionMethodName(other.second) + "\n";
            QVERIFY2(testutil::readAll(userIni()).contains(line), testutil::readAll(userIni()).constData());
            delete w;
            w = nullptr;
            QVERIFY(testutil::startWindow(w, dialogs));
            QVERIFY((w->ui->*other.first)->isChecked());
            QCOMPARE(view()->motion().method(), other.second);
            QVERIFY(!view()->exactMotion);
        }
    }

    // The ghost starts on the body at every start and, with few sub-steps, parts from it; it is
    // drawn as a faint triad where the exact motion has the body.
    void ghostStartsOnTheBodyAndParts()
    {
        w->ui->actionExactGhost->trigger();
        QVERIFY(view()->showGhost);
        w->ui->iterPerFrame->setValue(2);
        startByHand();
        QCOMPARE(view()->exactApart, 0.0);
        QVERIFY(largestDifference(rotationOf(view()->ghostMatrix), body()) < 1e-6); // float bodyMatrix
        // Run until the two are well apart and one ghost axis shows on screen (its point 0.8 along
        // at least 0.3 from the centre) away from every arrow of the body's own triad.
        const double zoom = view()->zoom;
        auto offSegment = [](double px, double py, double ex, double ey) { // distance to the arrow 0→e
            const double len2 = ex * ex + ey * ey;
            const double s = len2 > 0 ? qBound(0.0, (px * ex + py * ey) / len2, 1.0) : 0.0;
            return std::hypot(px - s * ex, py - s * ey);
        };
        double apart = 0, x = 0, y = 0;
        int axis = -1;
        for (int i = 0; i < 60 && axis < 0; ++i) {
            run(100);
            apart = view()->exactApart;
            if (apart < 25) continue;
            const Rotation ghost = rotationOf(view()->ghostMatrix), drawn = body();
            for (int a = 0; a < 3 && axis < 0; ++a) {
                x = 0.8 * zoom * ghost.m[a], y = 0.8 * zoom * ghost.m[3 + a];
                bool clear = std::hypot(x, y) > 0.3;
                for (int b = 0; b < 3; ++b)
                    clear = clear && offSegment(x, y, zoom * drawn.m[b], zoom * drawn.m[3 + b]) > 0.1;
                if (clear) axis = a;
            }
        }
        QVERIFY2(apart >= 25, qPrintable(QString("only %1° apart").arg(apart)));
        QVERIFY2(axis >= 0, "no ghost axis clear of the body's arrows");
        QVERIFY(std::fabs(apart - degreesBetween(body(), rotationOf(view()->ghostMatrix))) < 1e-6);

        // In the frame: a pixel of that axis's colour that is not there without the ghost.
        const QImage with = glframe::frame(view());
        view()->showGhost = false;
        const QImage without = glframe::frame(view());
        view()->showGhost = true;
        const char colour = "rgb"[axis];
        // The viewport is a square as large as the view's larger side, centred.
        const int side = qMax(with.width(), with.height());
        const int cx = (with.width() - side) / 2 + int((x + 1) / 2 * side);
        const int cy = (with.height() - side) / 2 + int((1 - y) / 2 * side);
        bool found = false;
        for (int dy = -3; dy <= 3 && !found; ++dy)
            for (int dx = -3; dx <= 3 && !found; ++dx) {
                const QColor on = with.pixelColor(cx + dx, cy + dy), off = without.pixelColor(cx + dx, cy + dy);
                found = on != off && glframe::hue(on) == colour;
            }
        QVERIFY2(found, "no ghost line where the exact motion has the body's axis");

        // Exact mode: the body is the exact motion; no ghost is drawn over it.
        setExact(true);
        startByHand();
        tick(5);
        QCOMPARE(view()->exactApart, 0.0);
        QCOMPARE(largestDifference(rotationOf(view()->ghostMatrix), body()), 0.0);
    }

    // The third curve of the plot is the angle between the classic body and the exact motion
    // from the same start, as computed here from the two orientations.
    void angleCurveMatchesTheOrientations()
    {
        w->actionAngular_velocity_plot->trigger();
        QVERIFY(w->plotWindow && QTest::qWaitForWindowExposed(w->plotWindow));
        w->ui->iterPerFrame->setValue(5);
        startByHand();
        const double w0[3] = {view()->omegaX, view()->omegaY, view()->omegaZ};
        const kvelta::ExactMotion exact(1, 2, 3, rowmajor::vec(w0), rowmajor::matrix(body().m));
        double t = 0;
        for (int n = 0; n < 3; ++n) {
            run(400);
            for (int i = 0; i < 400; ++i) t += 0.01;
            double wt[3];
            Rotation expected;
            rowmajor::at(exact, t, wt, expected.m);
            const double angle = degreesBetween(body(), expected);
            w->plotWindow->refresh();
            QCPGraph *curve = w->plotWindow->apartGraph;
            QVERIFY(curve->dataCount() > 0);
            const double shown = (curve->data()->constEnd() - 1)->value;
            QVERIFY2(std::fabs(shown - angle) < 1e-6,
                     qPrintable(QString("plot %1°, orientations %2°").arg(shown).arg(angle)));
            QCOMPARE((curve->data()->constEnd() - 1)->key, w->motionRecord->time());
        }
        QVERIFY(w->plotWindow->apartGraph->name().contains(QString::number(view()->exactApart, 'g', 3)));
    }

    // Moments the closed form cannot take: in Exact mode the body holds still, the status bar
    // says why and a run stops; a valid moment brings the motion back and takes the message away.
    void degenerateMomentsHoldTheBodyStill()
    {
        setExact(true);
        startByHand();
        tick(20);
        w->ui->Ix->setValue(0);
        QVERIFY(!view()->exactState().valid());
        QVERIFY2(w->messageLabel->text().contains("every moment of inertia must be positive"),
                 qPrintable(w->messageLabel->text()));
        const Rotation still = body();
        tick(20);
        QCOMPARE(largestDifference(still, body()), 0.0);
        for (double v : view()->bodyMatrix) QVERIFY(std::isfinite(v));
        QVERIFY(std::isnan(view()->exactApart));
        // Start says it again after clearing the status, and does not leave the button saying
        // Stop over a body that holds still: the first tick stops the run.
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(w->messageLabel->text().contains("every moment of inertia must be positive"));
        QTRY_VERIFY(!view()->timer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QString("Start"));
        QVERIFY(w->messageLabel->text().contains("every moment of inertia must be positive"));
        QCOMPARE(largestDifference(still, body()), 0.0);

        w->ui->Ix->setValue(1);
        QVERIFY(view()->exactState().valid());
        QCOMPARE(w->messageLabel->text(), QString());
        tick();
        QVERIFY(degreesBetween(still, body()) > 0.1);
    }
};

QTEST_MAIN(TestExactMode)
#include "tst_exactmode.moc"
