// SPDX-License-Identifier: GPL-3.0-or-later
// "Moments from the body's shape" on a real main window: the T-handle loaded by the user fills
// the panel with its moments (against the parallel-axis sum of its two bars) and is drawn on its
// principal axes (its extent read from the frame); meshes that are no closed surface keep the
// typed moments and say why; presets load the body they name, which round-trips through the
// settings file; and the T-handle preset flips at the half period of the exact solution.
#include <QtTest>

#include <QComboBox>
#include <QLabel>

#include <boost/math/special_functions/ellint_1.hpp>

#include <algorithm>
#include <cmath>

#include "bodyshape.h"
#include "glframe.h"
#include "datafiles.h"
#include "glwidget.h"
#include "objreader.h"
#include "mainwindow.h"
#include "settingsfile.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

namespace {

using testutil::kCube;
using testutil::ScriptedDialogs;

// The first preset names no body, as an older file: the window starts as it always has.
const QByteArray kPresets = "[Typed]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=2\nWz=0.1\nSpeed=1\niterPerFrame=100\n\n"
                            "[T-handle flip (Dzhanibekov)]\nBody=t_handle.obj\nIx=1\nIy=2.19435\nIz=3.04\n"
                            "Wx=0.01\nWy=5\nWz=0.01\nSpeed=1\niterPerFrame=1000\n\n"
                            "[Nowhere]\nBody=nowhere.obj\nIx=4\nIy=5\nIz=6\nWx=1\nWy=0\nWz=0\nSpeed=1\n"
                            "iterPerFrame=100\n\n";

// The T-handle of tools/make_meshes.py: a bar 1 × 0.16 × 0.16 along X on top of a stem
// 0.16 × 0.44 × 0.16 along Y, from y = 0 to 0.6.
struct THandle {
    double volume, yc; // volume and the centre of mass's height
    double moments[3]; // about the centre of mass, along X, Y, Z
    double farthest;   // the corner farthest from the centre of mass
    THandle()
    {
        const double mBar = 1.0 * 0.16 * 0.16, mStem = 0.16 * 0.44 * 0.16;
        volume = mBar + mStem;
        yc = (mBar * 0.52 + mStem * 0.22) / volume;
        const double dBar = 0.52 - yc, dStem = 0.22 - yc;
        const double shift = mBar * dBar * dBar + mStem * dStem * dStem;
        // Each box's own moments m(b² + c²)/12, plus m d² across its offset along Y.
        moments[0] = mBar * (0.16 * 0.16 + 0.16 * 0.16) / 12 + mStem * (0.44 * 0.44 + 0.16 * 0.16) / 12 + shift;
        moments[1] = mBar * (1.0 + 0.16 * 0.16) / 12 + mStem * (0.16 * 0.16 + 0.16 * 0.16) / 12;
        moments[2] = mBar * (1.0 + 0.16 * 0.16) / 12 + mStem * (0.16 * 0.16 + 0.44 * 0.44) / 12 + shift;
        farthest = std::max(std::hypot(0.5, 0.6 - yc, 0.08), std::hypot(0.08, yc, 0.08));
    }
};

// The unit cube with the face x = 1 (the last two triangles) left out, and the whole cube with
// every triangle turned.
QByteArray openCube()
{
    QByteArray s = kCube;
    s.chop(QByteArray("f 2 3 7\nf 2 7 6\n").size());
    return s;
}

QByteArray insideOutCube()
{
    QByteArray out;
    for (const QByteArray &line : QByteArray(kCube).split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        out += w.size() == 4 && w[0] == "f" ? "f " + w[1] + ' ' + w[3] + ' ' + w[2] + '\n' : line + '\n';
    }
    return out;
}

// The half period 2K(k)/λ of the polhode through the start values, in which the component of ω
// along the middle axis changes sign, and its rate λ (Landau & Lifshitz §37); K from Boost.
struct Polhode {
    double half, rate;
};

Polhode polhode(const double I[3], const double w[3])
{
    double twoE = 0, L2 = 0;
    for (int i = 0; i < 3; ++i) {
        twoE += I[i] * w[i] * w[i];
        L2 += I[i] * I[i] * w[i] * w[i];
    }
    double s[3] = {I[0], I[1], I[2]};
    std::sort(s, s + 3);
    const double I1 = s[0], I2 = s[1], I3 = s[2];
    double rate, m;
    if (L2 > twoE * I2) {
        rate = std::sqrt((I3 - I2) * (L2 - twoE * I1) / (I1 * I2 * I3));
        m = (I2 - I1) * (twoE * I3 - L2) / ((I3 - I2) * (L2 - twoE * I1));
    } else {
        rate = std::sqrt((I2 - I1) * (twoE * I3 - L2) / (I1 * I2 * I3));
        m = (I3 - I2) * (L2 - twoE * I1) / ((I2 - I1) * (twoE * I3 - L2));
    }
    return {2 * boost::math::ellint_1(std::sqrt(m)) / rate, rate};
}

// The neutral grey pixels of the body in the view's drawing space (x right, y up, ±1 across the
// square the view draws into), as the box around them.
struct Extent {
    double left = 9, right = -9, down = 9, up = -9;
    int pixels = 0;
};

Extent greyExtent(const QImage &img)
{
    const int w = img.width(), h = img.height(), side = std::max(w, h);
    const double x0 = (w - side) / 2.0, y0 = (h - side) / 2.0;
    Extent e;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const QColor c = img.pixelColor(px, py);
            if (glframe::hue(c) != 'n' || c.red() < 20) continue;
            const double x = (px + 0.5 - x0) / side * 2 - 1, y = 1 - (py + 0.5 - y0) / side * 2;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.down = std::min(e.down, y);
            e.up = std::max(e.up, y);
            ++e.pixels;
        }
    return e;
}

} // namespace

class TestBodyShape : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    ScriptedDialogs *dialogs = nullptr;

    QString userIni() const { return home.filePath(".kvelta/user.ini"); }

    void load(const QString &name)
    {
        dialogs->openAnswer = work.filePath(name);
        w->ui->actionLoad_triangulated_OBJ->trigger();
    }

    double panel(int axis) const { return (axis == 0 ? w->ui->Ix : axis == 1 ? w->ui->Iy : w->ui->Iz)->value(); }

private slots:
    void initTestCase()
    {
        QVERIFY(testutil::prepareWindowFolders(home, work, kPresets));
        QVERIFY(testutil::copyFile(QStringLiteral(KVELTA_DATA_DIR "/t_handle.obj"), work.filePath("t_handle.obj")));
        QVERIFY(testutil::writeAll(work.filePath("cube.obj"), kCube));
        QVERIFY(testutil::writeAll(work.filePath("open-cube.obj"), openCube()));
        QVERIFY(testutil::writeAll(work.filePath("inside-out.obj"), insideOutCube()));
        // The T-handle with its last triangle left out: no closed surface any more.
        QByteArray t = testutil::readAll(work.filePath("t_handle.obj"));
        t.chop(1);
        t.truncate(t.lastIndexOf('\n') + 1);
        QVERIFY(testutil::writeAll(work.filePath("open-t.obj"), t));
    }

    void init()
    {
        QFile::remove(userIni());
        QVERIFY(testutil::startWindow(w, dialogs));
    }

    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        delete w;
        w = nullptr;
    }

    // Next to the body loading, on by default; the first preset names no body, so the window
    // starts with the cylinder and the typed moments, as before.
    void actionAndStart()
    {
        const QList<QAction *> file = w->ui->menu_File->actions();
        QCOMPARE(file.indexOf(w->actionMomentsFromShape), file.indexOf(w->ui->actionLoad_triangulated_OBJ) + 1);
        QCOMPARE(w->actionMomentsFromShape->text(), QStringLiteral("Moments from the body's shape"));
        QVERIFY(w->actionMomentsFromShape->isCheckable());
        QVERIFY(w->actionMomentsFromShape->isChecked());
        QCOMPARE(w->objectFile, QByteArray("cylinder.obj"));
        QCOMPARE(w->glWidget->Iy, 2.0);
        QCOMPARE(w->messageLabel->text(), QString());
        for (int k = 0; k < 16; ++k) QCOMPARE(w->glWidget->meshTransform[k], k % 5 == 0 ? 1.0 : 0.0);
    }

    // The panel gets the T-handle's moments over the smallest (6 decimals; the file's float
    // coordinates are good to about 1e-7 of them), and they move the body.
    void tHandleFillsThePanel()
    {
        const THandle t;
        load("t_handle.obj");
        const double smallest = *std::min_element(t.moments, t.moments + 3);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(std::abs(panel(k) - t.moments[k] / smallest) <= 2e-6,
                     qPrintable(QString::number(panel(k), 'f', 6)));
        QCOMPARE(w->glWidget->Ix, panel(0));
        QCOMPARE(w->glWidget->Iz, panel(2));
        QCOMPARE(w->glWidget->omegaY, 2.0); // restarted from the panel
        QCOMPARE(w->messageLabel->text(),
                 "<small>object " + work.filePath("t_handle.obj") + " loaded; moments from its shape</small>");
        const QStringList tip = w->glWidget->toolTip().split('\n');
        QCOMPARE(tip.size(), 3);
        QCOMPARE(tip[0], QStringLiteral("Volume %1").arg(t.volume, 0, 'g', 4));
        QCOMPARE(tip[1], QStringLiteral("Size 1 × 0.6 × 0.16"));
        QVERIFY(tip[2].startsWith(QStringLiteral("Principal moments of inertia %1, ").arg(t.moments[0], 0, 'g', 4)));
        QCOMPARE(w->messageLabel->toolTip(), w->glWidget->toolTip());
    }

    // Seen face on (X right, Y up), the T lies in its principal frame: its centre of mass in the
    // middle, scaled so that its farthest corner is as far out as the default cylinder's rims
    // (√(0.35² + 0.5²)), all times the view's zoom. As stored it stands on y = 0, unscaled. Open,
    // it has no centre of mass: the middle of its bounding box is put in the middle, and its
    // farthest corner from there as far out as a closed body's.
    void drawnOnPrincipalAxes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fromShape");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("up");
        const THandle t;
        const double s = 0.7 * std::hypot(0.35, 0.5) / t.farthest;
        QTest::newRow("from its shape") << "t_handle.obj" << true << -0.5 * s << 0.5 * s << -t.yc * s
                                        << (0.6 - t.yc) * s;
        QTest::newRow("as stored") << "t_handle.obj" << false << -0.35 << 0.35 << 0.0 << 0.42;
        const double box = 0.7 * std::hypot(0.35, 0.5) / std::hypot(0.5, 0.3, 0.08);
        QTest::newRow("open, by its box") << "open-t.obj" << true << -0.5 * box << 0.5 * box << -0.3 * box << 0.3 * box;
    }

    void drawnOnPrincipalAxes()
    {
        QFETCH(QString, file);
        QFETCH(bool, fromShape);
        w->actionMomentsFromShape->setChecked(fromShape);
        w->ui->Ell->setChecked(false);
        load(file);
        QTRY_VERIFY(w->glWidget->isValid());
        const QImage img = glframe::frame(w->glWidget);
        const Extent e = greyExtent(img);
        // Within two pixels of the square the view draws into.
        const double px = 2.0 / std::max(img.width(), img.height());
        const QString got = QString("%1 %2 %3 %4").arg(e.left).arg(e.right).arg(e.down).arg(e.up);
        QVERIFY2(e.pixels > 1000, qPrintable(got));
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, down);
        QFETCH(double, up);
        for (const auto &[actual, expected] : {std::pair{e.left, left}, {e.right, right}, {e.down, down}, {e.up, up}})
            QVERIFY2(std::abs(actual - expected) <= 2 * px, qPrintable(got));
    }

    // What the status bar says after a load, and the moments the panel keeps or gets.
    void meshChecks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("note");
        QTest::addColumn<double>("iy");
        QTest::newRow("closed cube") << "cube.obj"
                                     << "; moments from its shape" << 1.0;
        QTest::newRow("inside out") << "inside-out.obj"
                                    << "; moments from its shape; it was wound inside out and has been turned" << 1.0;
        QTest::newRow("a face missing") << "open-cube.obj"
                                        << ". Moments not from the shape: not closed: edge 2–3 belongs to 1 "
                                           "triangle; the typed moments stay, the mesh is centred and scaled to "
                                           "the view"
                                        << 2.0;
    }

    void meshChecks()
    {
        QFETCH(QString, file);
        QFETCH(QString, note);
        QFETCH(double, iy);
        testutil::ModalCatcher catcher;
        load(file);
        QCOMPARE(w->messageLabel->text(), "<small>object " + work.filePath(file) + " loaded" + note + "</small>");
        QCOMPARE(panel(1), iy);
        QCOMPARE(w->glWidget->Iy, iy);
        QCOMPARE(w->glWidget->toolTip().isEmpty(), iy != 1.0);
        QVERIFY(testutil::settle());
        QCOMPARE(catcher.texts(), QStringList());
    }

    // Off: the mesh as stored and the typed moments, and the settings file keeps the choice; a
    // file without the line means on.
    void switchedOffAndKept()
    {
        w->actionMomentsFromShape->trigger();
        QVERIFY(!w->actionMomentsFromShape->isChecked());
        QVERIFY(testutil::readAll(userIni()).contains("\nMomentsFromShape=0\n"));
        load("t_handle.obj");
        QCOMPARE(panel(1), 2.0);
        QCOMPARE(w->messageLabel->text(), "<small>object " + work.filePath("t_handle.obj") + " loaded</small>");
        for (int k = 0; k < 16; ++k) QCOMPARE(w->glWidget->meshTransform[k], k % 5 == 0 ? 1.0 : 0.0);

        // Back on: the body shown now is put on its axes at once.
        w->actionMomentsFromShape->trigger();
        QVERIFY(!testutil::readAll(userIni()).contains("MomentsFromShape"));
        QVERIFY(std::abs(panel(1) - 2.194352) < 1e-6);
        QVERIFY(w->glWidget->meshTransform[13] < 0);

        w->actionMomentsFromShape->trigger();
        delete w;
        QVERIFY(testutil::startWindow(w, dialogs));
        QVERIFY(!w->actionMomentsFromShape->isChecked());
    }

    // A preset that names a body loads it (and its moments); one whose body is missing says so
    // and keeps the body shown.
    void presetsLoadTheirBody()
    {
        w->ui->Settings->setCurrentIndex(1);
        QVERIFY(w->objectFile.endsWith("t_handle.obj"));
        QVERIFY(std::abs(panel(1) - 2.194352) < 1e-6);
        QCOMPARE(w->glWidget->omegaY, 5.0);
        QVERIFY(w->glWidget->meshTransform[13] < 0);

        GLWidget *view = w->glWidget;
        const QByteArray body = w->objectFile;
        testutil::ModalCatcher catcher;
        w->ui->Settings->setCurrentIndex(2);
        QTRY_COMPARE(catcher.texts(), QStringList{"Can't open nowhere.obj"});
        QCOMPARE(w->glWidget, view);
        QCOMPARE(w->objectFile, body);
        QCOMPARE(w->glWidget->Ix, 4.0); // the preset's own values
    }

    // A body is read from its file once per load, by Ctrl+O and by a preset: the view draws the
    // mesh the window read, and the moments come from the same one. Drawing, an image export
    // (which builds the view's lists again under Qt 5) and turning the moments off and on read
    // nothing more.
    void bodyReadOncePerLoad_data()
    {
        QTest::addColumn<bool>("byPreset");
        QTest::newRow("Ctrl+O") << false;
        QTest::newRow("preset") << true;
    }
    void bodyReadOncePerLoad()
    {
        QFETCH(bool, byPreset);
        const QByteArray path =
            (byPreset ? kvelta::findDataFile("t_handle.obj") : work.filePath("t_handle.obj")).toUtf8();
        const int before = kvelta::objFileOpenCount(path.constData());
        if (byPreset)
            w->ui->Settings->setCurrentIndex(1);
        else
            load("t_handle.obj");
        QCOMPARE(w->objectFile, path);
        QVERIFY(std::abs(panel(1) - 2.194352) < 1e-6);
        QVERIFY(w->glWidget->meshTransform[13] < 0);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!w->glWidget->grabFramebuffer().isNull());
        QVERIFY(!w->glWidget->renderImage(32, 32).isNull());
        w->actionMomentsFromShape->trigger();
        w->actionMomentsFromShape->trigger();
        QVERIFY(!w->glWidget->grabFramebuffer().isNull());
        QCOMPARE(kvelta::objFileOpenCount(path.constData()) - before, 1);
    }

    // Every shipped preset turns a body whose shape has the preset's moments, so that switching
    // "Moments from the body's shape" on or off shows the same motion.
    void shippedPresetsMatchTheirBodies()
    {
        QFile file(QStringLiteral(KVELTA_DATA_DIR "/default.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextStream in(&file);
        const kvelta::SettingsContent c = kvelta::readSettings(in);
        QVERIFY(c.presets.size() >= 14);
        for (const kvelta::Preset &p : c.presets) {
            QVERIFY2(!p.body.isEmpty(), qPrintable(p.name));
            const kvelta::BodyShape shape = kvelta::bodyShapeFromFile(QStringLiteral(KVELTA_DATA_DIR "/") + p.body);
            QVERIFY2(shape.ok(), qPrintable(p.name));
            const double typed[3] = {p.ix, p.iy, p.iz};
            const double smallest = std::min({p.ix, p.iy, p.iz});
            // The file holds six significant digits.
            for (int k = 0; k < 3; ++k)
                QVERIFY2(std::abs(shape.panelMoments[k] - typed[k] / smallest) < 1e-5 * typed[k] / smallest,
                         qPrintable(QString("%1, axis %2: %3").arg(p.name).arg(k).arg(shape.panelMoments[k])));
        }
    }

    // A preset of the user's without a body keeps the body shown: the status bar says that its
    // moments are typed, not the shape's.
    void presetWithoutBodySaysSo()
    {
        // Picked with the keyboard, as a user does in the selector.
        QComboBox *selector = w->ui->Settings;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        selector->setFocus();
        QTRY_VERIFY(selector->hasFocus());
        QTest::keyClick(selector, Qt::Key_Down);
        QCOMPARE(selector->currentIndex(), 1);
        QVERIFY(w->objectFile.endsWith("t_handle.obj"));
        QTest::keyClick(selector, Qt::Key_Up);
        QCOMPARE(selector->currentIndex(), 0);
        QCOMPARE(w->messageLabel->text(), QStringLiteral("<small>Preset “Typed” names no body: its moments are the "
                                                         "typed ones, not those of the body's shape</small>"));
        QCOMPARE(panel(1), 2.0);
        QVERIFY(w->objectFile.endsWith("t_handle.obj")); // the body shown stays
        // Typed moments are all there is with the action off: nothing to say then.
        w->actionMomentsFromShape->setChecked(false);
        QTest::keyClick(selector, Qt::Key_Down);
        QTest::keyClick(selector, Qt::Key_Up);
        QCOMPARE(selector->currentIndex(), 0);
        QVERIFY(!w->messageLabel->text().contains(QLatin1String("names no body")));
    }

    // "Body=" goes back into the settings file with its preset, and only there; a window that
    // reads the file has it again.
    void bodyRoundTrip()
    {
        w->ui->Settings->setCurrentIndex(1);
        w->ui->WY->setValue(4);
        QTest::mouseClick(w->ui->save, Qt::LeftButton);
        w->ui->Settings->setEditText("Mine");
        QTest::mouseClick(w->ui->save, Qt::LeftButton);
        const kvelta::SettingsContent c = kvelta::readSettingsText(QString::fromUtf8(testutil::readAll(userIni())));
        QStringList bodies;
        for (const kvelta::Preset &p : c.presets) bodies << p.name + '=' + p.body;
        QCOMPARE(bodies,
                 (QStringList{"Typed=", "T-handle flip (Dzhanibekov)=t_handle.obj", "Nowhere=nowhere.obj", "Mine="}));
        QCOMPARE(c.presets[1].wy, 4.0);

        delete w;
        QVERIFY(testutil::startWindow(w, dialogs));
        QCOMPARE(w->settingsBodies, (QStringList{"", "t_handle.obj", "nowhere.obj", ""}));
        w->ui->Settings->setCurrentIndex(1);
        QVERIFY(w->objectFile.endsWith("t_handle.obj"));
        QCOMPARE(w->glWidget->omegaY, 4.0);
    }

    // The T-handle preset, run by the view's own tick: ω along the middle axis (Y, the stem)
    // changes sign every half period of the exact solution for the panel's moments. The bound
    // is the one of tst_exactsolution: explicit Euler changes the field, and so the time around
    // the polhode, by at most kmax·|ω|·dt, and a crossing placed by a straight line between two
    // ticks h apart is off by at most λ²h³/30 at each end.
    void tHandlePresetFlips()
    {
        w->ui->Settings->setCurrentIndex(1);
        GLWidget *v = w->glWidget;
        const double I[3] = {v->Ix, v->Iy, v->Iz}, w0[3] = {v->omegaX, v->omegaY, v->omegaZ};
        QVERIFY(I[0] < I[1] && I[1] < I[2]);
        QCOMPARE(v->iterPerFrame, 1000);
        const Polhode exact = polhode(I, w0);
        const double half = exact.half;
        const double tick = 0.05, dt = tick / v->iterPerFrame;
        v->timeStep = tick;
        QVector<double> crossings;
        double prev = v->omegaY;
        const int ticks = int(3.6 * half / tick);
        for (int t = 1; t <= ticks; ++t) {
            QVERIFY(QMetaObject::invokeMethod(v, "rotate"));
            if ((prev < 0) != (v->omegaY < 0)) crossings << (t - 1 + prev / (prev - v->omegaY)) * tick;
            prev = v->omegaY;
        }
        double kmax = 0;
        for (double c : {v->kx, v->ky, v->kz}) kmax = std::max(kmax, std::abs(c));
        const double omega = std::sqrt(w0[0] * w0[0] + w0[1] * w0[1] + w0[2] * w0[2]);
        const double bound = kmax * omega * dt + exact.rate * exact.rate * tick * tick * tick / 15 / half;
        QVERIFY2(crossings.size() >= 3, qPrintable(QString::number(crossings.size())));
        for (int i = 1; i < crossings.size(); ++i) {
            const double error = std::abs((crossings[i] - crossings[i - 1]) / half - 1);
            QVERIFY2(error <= bound, qPrintable(QString("half period %1 s, closed form %2 s, error %3, bound %4")
                                                    .arg(crossings[i] - crossings[i - 1])
                                                    .arg(half)
                                                    .arg(error)
                                                    .arg(bound)));
        }
    }
};

QTEST_MAIN(TestBodyShape)
#include "tst_bodyshape.moc"
