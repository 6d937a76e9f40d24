// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu's Poinsot entries on a real main window: the switches reach the view (a new one
// too), the phase portrait follows the motion, and a click on it, sent as real mouse events,
// sets ω with the body-frame L pointing there and |L| kept.
#include <QtTest>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTranslator>

#include <cmath>

#include "glframe.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "motionrecord.h"
#include "phaseportrait.h"
#include "poinsotcontrols.h"
#include "testutil.h"
#include "ui_mainwindow.h"
#include "windowfixture.h"

using kvelta::Vector3;

namespace {

double length(const Vector3 &v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double angle(const Vector3 &a, const Vector3 &b)
{
    const Vector3 c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(length(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

} // namespace

class TestPoinsotWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    testutil::ScriptedDialogs *dialogs = nullptr;

    GLWidget *view() const { return w->glWidget; }
    QAction *action(const char *name) const { return w->findChild<QAction *>(QLatin1String(name)); }
    void tick(int n)
    {
        for (int i = 0; i < n; ++i) QVERIFY(QMetaObject::invokeMethod(view(), "rotate"));
    }
    // The body-frame L of the view's motion, in the panel's units.
    Vector3 momentum() const
    {
        const GLWidget *v = view();
        return {v->Ix * v->omegaX / v->speed, v->Iy * v->omegaY / v->speed, v->Iz * v->omegaZ / v->speed};
    }
    PhasePortrait *openPortrait()
    {
        action("actionPhase_portrait")->trigger();
        PhasePortrait *p = w->poinsotControls->portrait;
        if (!p || !QTest::qWaitForWindowExposed(p)) return nullptr;
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(
            testutil::prepareWindowFolders(home, work,
                                           "[Flip]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=2\nWz=0.1\nSpeed=2\niterPerFrame=100\n"
                                           "[Top]\nIx=1\nIy=1\nIz=2\nWx=0.5\nWy=0\nWz=3\nSpeed=1\niterPerFrame=100\n"));
        QVERIFY(testutil::writeAll(work.filePath("cube.obj"), testutil::kCube));
    }

    void init()
    {
        QVERIFY(testutil::startWindow(w, dialogs));
        QTRY_VERIFY(view()->isValid() && view()->height() > 400);
        QCOMPARE(w->ui->Settings->currentText(), QStringLiteral("Flip"));
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        delete w;
        w = nullptr;
    }

    // The entries, their defaults, and the switches in the view: also in a view made anew for a
    // loaded body, and the herpolhode cleared with the traces.
    void switchesReachTheView()
    {
        QAction *construction = action("actionPoinsot_construction");
        QAction *body = action("actionShow_the_body");
        QAction *portrait = action("actionPhase_portrait");
        QVERIFY(construction && body && portrait);
        QCOMPARE(construction->text(), QStringLiteral("Poinsot construction"));
        QCOMPARE(body->text(), QStringLiteral("Show the body"));
        QCOMPARE(portrait->text(), QStringLiteral("Phase portrait"));
        QVERIFY(construction->isCheckable() && !construction->isChecked());
        QVERIFY(body->isCheckable() && body->isChecked());
        QVERIFY(portrait->isCheckable() && !portrait->isChecked());
        QVERIFY(!view()->drawPoinsot);
        QVERIFY(view()->drawBody);

        construction->trigger();
        body->trigger();
        QVERIFY(view()->drawPoinsot);
        QVERIFY(!view()->drawBody);
        view()->timeStep = 0.05;
        tick(20);
        QVERIFY(view()->herpolhode.count() > 1);
        // Traces switched on and off again: the herpolhode goes with them (the repaint that
        // follows records the one point of now).
        w->ui->Draw->setChecked(true);
        w->ui->Draw->setChecked(false);
        QVERIFY(view()->herpolhode.count() <= 1);

        dialogs->openAnswer = work.filePath("cube.obj");
        w->findChild<QAction *>("actionLoad_triangulated_OBJ")->trigger();
        QTRY_VERIFY(view()->isValid());
        QVERIFY(view()->drawPoinsot);
        QVERIFY(!view()->drawBody);
        w->ui->Settings->setCurrentIndex(1); // a preset: the same view
        QVERIFY(view()->drawPoinsot);
        construction->trigger();
        body->trigger();
        QVERIFY(!view()->drawPoinsot);
        QVERIFY(view()->drawBody);
    }

    // A click at a known point of the sphere: L points there, its length kept, ω = I⁻¹L in the
    // view (speed 2 included) and, to the boxes' six decimals, in the panel; a new record begins.
    void clickSetsTheMomentumDirection()
    {
        w->LoadValues();
        tick(30); // somewhere along the motion, off the panel's values
        PhasePortrait *p = openPortrait();
        QVERIFY(p);
        const Vector3 before = momentum();
        const std::uint64_t generation = w->motionRecord->generation();
        // Up and to the right of the sphere's centre, on its near side.
        const double r = p->radius();
        const QPoint at = (p->centre() + QPointF(0.35 * r, -0.25 * r)).toPoint();
        // Where that pixel lies on the sphere, from the picture's turn: x right, y up, z to the viewer.
        const double x = (at.x() - p->centre().x()) / r, y = (p->centre().y() - at.y()) / r;
        const double z = std::sqrt(1 - x * x - y * y);
        const Vector3 expected = p->turn().transpose() * Vector3(x, y, z);
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, at);

        const Vector3 L = momentum();
        QVERIFY2(std::fabs(length(L) / length(before) - 1) < 1e-12, qPrintable(QString::number(length(L))));
        QVERIFY2(angle(L, expected) < 1e-6, qPrintable(QString::number(angle(L, expected))));
        const GLWidget *v = view();
        QCOMPARE(v->speed, 2.0);
        QVERIFY(std::fabs(w->ui->WX->value() - v->omegaX / 2) <= 5e-7);
        QVERIFY(std::fabs(w->ui->WY->value() - v->omegaY / 2) <= 5e-7);
        QVERIFY(std::fabs(w->ui->WZ->value() - v->omegaZ / 2) <= 5e-7);
        QVERIFY(w->motionRecord->generation() != generation);
        QCOMPARE(w->motionRecord->size(), std::size_t(0));
        // The portrait shows the new state at once.
        QVERIFY(angle(p->current(), expected) < 1e-6);
        QCOMPARE(int(p->tail().size()), 1);

        // Outside the sphere a click does nothing.
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, QPoint(3, p->height() / 2));
        QVERIFY(angle(momentum(), expected) < 1e-6);
    }

    // A double click on a pole picks a near-pure spin about that axis, |L| kept; a drag turns the
    // sphere and leaves the motion alone.
    void doubleClickAndDrag()
    {
        w->LoadValues();
        PhasePortrait *p = openPortrait();
        QVERIFY(p);
        const double before = length(momentum());
        int picked = 0;
        for (int axis = 0; axis < 3; ++axis)
            for (int sign : {1, -1}) {
                Vector3 pole{0, 0, 0};
                pole[axis] = sign;
                bool front;
                const QPoint at = p->project(pole, &front).toPoint();
                if (!front) continue;
                QTest::mouseDClick(p, Qt::LeftButton, Qt::NoModifier, at);
                const Vector3 L = momentum();
                QVERIFY2(std::fabs(angle(L, pole) - PhasePortrait::kPoleTilt) < 1e-6,
                         qPrintable(QString("axis %1: %2").arg(axis).arg(angle(L, pole))));
                QVERIFY(std::fabs(length(L) / before - 1) < 1e-12);
                ++picked;
            }
        QCOMPARE(picked, 3); // half the poles face the viewer

        const Vector3 L = momentum();
        const Eigen::Matrix3d turn = p->turn();
        const QPoint from = p->centre().toPoint();
        QTest::mousePress(p, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 25)),
                         QPointF(p->mapToGlobal(from + QPoint(40, 25))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p, &move);
        QTest::mouseRelease(p, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 25));
        QVERIFY(p->turn() != turn);
        QCOMPARE(momentum(), L);
    }

    // Running, the dot moves along the curve of the body's energy at its |L|, drawn where the
    // picture puts it, with its path behind it.
    void dotFollowsTheBodysEnergy()
    {
        w->LoadValues();
        PhasePortrait *p = openPortrait();
        QVERIFY(p);
        view()->timeStep = 0.02;
        const Vector3 I{1, 2, 3};
        QVector<Vector3> seen;
        for (int i = 0; i < 40; ++i) {
            tick(5);
            seen.append(p->current());
        }
        QVERIFY(p->tail().size() > 10);
        QVERIFY(angle(seen.first(), seen.last()) > 0.1);
        // The body's 2E and |L| now, from the view; each direction seen lies on that energy's
        // curve. Explicit Euler at 100 sub-steps of 0.2 ms lets them drift by ~1e-6 over the run.
        const Vector3 L = momentum();
        const double twoE = L[0] * L[0] / I[0] + L[1] * L[1] / I[1] + L[2] * L[2] / I[2];
        const double l2 = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
        for (const Vector3 &n : seen) {
            const double e = l2 * (n[0] * n[0] / I[0] + n[1] * n[1] / I[1] + n[2] * n[2] / I[2]);
            QVERIFY2(std::fabs(e / twoE - 1) < 1e-5, qPrintable(QString::number(e / twoE - 1)));
        }
        QVERIFY(std::fabs(p->momentum() / std::sqrt(l2) - 1) < 1e-12);
        // The dot, white, where the picture puts the current direction (if on the near side).
        p->repaint();
        const QImage shot = p->grab().toImage();
        bool front;
        const QPoint at = p->project(p->current(), &front).toPoint();
        if (front) {
            const QColor c = shot.pixelColor(at);
            QVERIFY2(c.red() > 200 && c.green() > 200 && c.blue() > 200, qPrintable(c.name()));
        }
    }

    // The portrait follows the panel: moments, a preset, a loaded body (its new view feeds it).
    void portraitFollowsThePanel()
    {
        PhasePortrait *p = openPortrait();
        QVERIFY(p);
        QCOMPARE(p->moments(), (Vector3{1, 2, 3}));
        w->ui->Iz->setValue(4);
        QCOMPARE(p->moments(), (Vector3{1, 2, 4}));
        w->ui->Settings->setCurrentIndex(1);
        QCOMPARE(p->moments(), (Vector3{1, 1, 2}));
        QVERIFY(angle(p->current(), momentum()) < 1e-12);
        // The cube's own moments are all equal, and its L would stand still in the body: the
        // panel's moments are kept for it here.
        w->actionMomentsFromShape->setChecked(false);
        dialogs->openAnswer = work.filePath("cube.obj");
        w->findChild<QAction *>("actionLoad_triangulated_OBJ")->trigger();
        QTRY_VERIFY(view()->isValid());
        QCOMPARE(p->moments(), (Vector3{1, 1, 2}));
        view()->timeStep = 0.05;
        tick(10);
        QVERIFY(p->tail().size() > 1);
        QVERIFY(angle(p->current(), momentum()) < 1e-12);
    }

    // The legend's lines, name to colour, as the view shows them; empty while it is hidden.
    QMap<QString, QString> legendLines() const
    {
        QMap<QString, QString> lines;
        const QLabel *legend = view()->legend;
        if (!legend || !legend->isVisible()) return lines;
        static const QRegularExpression line(
            "color:(#[0-9a-f]{6})\"><b>[^<]*</b></span>(?:<span[^>]*><b>[^<]*</b></span>)*"
            "&nbsp;([^<]+)");
        for (auto it = line.globalMatch(legend->text()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            lines.insert(m.captured(2), m.captured(1));
        }
        return lines;
    }

    // The legend names each overlay that is on, in the colour it is drawn in (the frame read back
    // has pixels of it), and hides when none is; it lies over the frame, so that an exported image
    // has the scene alone.
    void legendNamesWhatIsOn()
    {
        QVERIFY(legendLines().isEmpty()); // the form's defaults: the body and its ellipsoid alone
        w->ui->actionExactGhost->setChecked(true);
        QTRY_COMPARE(legendLines().keys(), QStringList{"exact motion (ghost)"});
        QCOMPARE(legendLines().value("exact motion (ghost)"), QColor::fromRgbF(1.0, 0.3, 0.3).name());
        w->ui->actionExactGhost->setChecked(false);
        QTRY_VERIFY(legendLines().isEmpty());

        w->actionVectors->setChecked(true);
        action("actionPoinsot_construction")->setChecked(true);
        view()->timeStep = 0.05;
        tick(40);
        const QMap<QString, QString> lines = legendLines();
        QCOMPARE(lines.keys(), (QStringList{"Poinsot's ellipsoid", "angular momentum L", "angular velocity ω",
                                            "herpolhode (on the plane)", "invariable plane", "point of contact",
                                            "polhode (on the ellipsoid)"}));
        // Each in the frame read back, in its hue (the arrows are lit, the curves and the point not).
        const QImage frame = glframe::frame(view());
        for (const char *name :
             {"angular momentum L", "angular velocity ω", "herpolhode (on the plane)", "polhode (on the ellipsoid)"}) {
            const QColor colour(lines.value(QString::fromUtf8(name)));
            int found = 0;
            for (int y = 0; y < frame.height(); y += 2)
                for (int x = 0; x < frame.width(); x += 2) {
                    const QColor c = frame.pixelColor(x, y);
                    found += c.hsvSaturation() > 150 && c.value() > 100 && std::abs(c.hsvHue() - colour.hsvHue()) <= 8;
                }
            QVERIFY2(found > 0, name);
        }
        // Not in the exported image: its corner is the scene's background where the legend is.
        QLabel *legend = view()->legend;
        QVERIFY(legend->geometry().topLeft().x() < 20 && legend->geometry().topLeft().y() < 20);
        const QImage exported = view()->renderImage(view()->width(), view()->height());
        const QRect corner = legend->geometry().adjusted(2, 2, -2, -2);
        for (int y = corner.top(); y <= corner.bottom(); y += 3)
            for (int x = corner.left(); x <= corner.right(); x += 3)
                QCOMPARE(exported.pixel(x, y) & 0xffffff, QColor(Qt::black).rgb() & 0xffffff);

        action("actionPoinsot_construction")->setChecked(false);
        w->actionVectors->setChecked(false);
        QTRY_VERIFY(legendLines().isEmpty());

        // In Russian, at once.
        QTranslator ru;
        QVERIFY(ru.load(":/translations/kvelta_ru_RU"));
        action("actionPoinsot_construction")->setChecked(true);
        QCoreApplication::installTranslator(&ru);
        QTRY_VERIFY(legendLines().contains(QStringLiteral("полодия (на эллипсоиде)")));
        QVERIFY(legendLines().contains(QStringLiteral("неизменная плоскость")));
        QCoreApplication::removeTranslator(&ru);
        QTRY_VERIFY(legendLines().contains("invariable plane"));
    }

    // Switching the construction on tilts a view the user has not turned, so that the plane is
    // seen from 35° above, with the ellipsoid on it (L down the screen and away from the eye,
    // which looks along +z); once: a view turned by hand stays as it is.
    void constructionTiltsAnUntouchedView()
    {
        QAction *construction = action("actionPoinsot_construction");
        construction->setChecked(true);
        const kvelta::PoinsotFrame f = view()->poinsotFrame();
        QVERIFY(f.valid);
        const double *m = view()->viewMatrix;
        Vector3 seen = Vector3::Zero();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) seen[r] += m[c * 4 + r] * f.planeNormal[c];
        const double a = 35 * M_PI / 180;
        for (int r = 0; r < 3; ++r)
            QVERIFY2(std::fabs(seen[r] - Vector3{0, -std::cos(a), std::sin(a)}[r]) < 1e-12,
                     qPrintable(QString("%1 %2 %3").arg(seen[0]).arg(seen[1]).arg(seen[2])));
        // A rotation: orthonormal rows.
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q) {
                double dot = 0;
                for (int c = 0; c < 3; ++c) dot += m[c * 4 + r] * m[c * 4 + q];
                QVERIFY(std::fabs(dot - (r == q ? 1 : 0)) < 1e-12);
            }

        // Off, the view turned by hand, on again: the user's view stays.
        construction->setChecked(false);
        view()->resetView = 1;
        view()->updateGL();
        const int h = view()->height();
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, h / 2));
        QMouseEvent drag(QEvent::MouseMove, QPointF(140, h / 2 - 30),
                         QPointF(view()->mapToGlobal(QPoint(140, h / 2 - 30))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view(), &drag);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, QPoint(140, h / 2 - 30));
        double turned[16];
        std::copy(m, m + 16, turned);
        QVERIFY(turned[0] != 1.0);
        construction->setChecked(true);
        QVERIFY(std::equal(m, m + 16, turned));
    }

    // In Russian: the menu entries and the window follow the language change.
    void russian()
    {
        QTranslator ru;
        QVERIFY(ru.load(":/translations/kvelta_ru_RU"));
        PhasePortrait *p = openPortrait();
        QVERIFY(p);
        QCoreApplication::installTranslator(&ru);
        QTRY_COMPARE(action("actionPoinsot_construction")->text(), QStringLiteral("Построение Пуансо"));
        QCOMPARE(action("actionShow_the_body")->text(), QStringLiteral("Показывать тело"));
        QCOMPARE(action("actionPhase_portrait")->text(), QStringLiteral("Фазовый портрет"));
        QTRY_COMPARE(p->windowTitle(), QStringLiteral("Фазовый портрет"));
        QCoreApplication::removeTranslator(&ru);
        QTRY_COMPARE(p->windowTitle(), QStringLiteral("Phase portrait"));
    }
};

QTEST_MAIN(TestPoinsotWindow)
#include "tst_poinsotwindow.moc"
