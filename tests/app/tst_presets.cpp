// SPDX-License-Identifier: GPL-3.0-or-later
// The preset selector on a real main window: which file is read at start, picking, saving,
// deleting and importing presets, and what the user is told when a file cannot be read or
// written. Every test starts a fresh window with its own home and working folder.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <memory>

#include "datafiles.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "settingsfile.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

namespace {

using Values = QVector<double>; // Ix, Iy, Iz, Wx, Wy, Wz, Speed, iterPerFrame

// Fixture preset k differs from every other fixture preset in all eight fields.
Values fixtureValues(int k)
{
    return {1.0 + k,        2.0 + 0.5 * k, 3.0 + 0.25 * k, 0.1 * (k + 1),
            -0.5 * (k + 1), 0.25 + k,      1.0 + 0.5 * k,  100.0 * (k + 1)};
}

const Values kFormDefaults = {1, 1, 1, 0.0025, 0.5, 0.0025, 1, 10};

const char *const kFixtureComment = "# written by the test";

// A settings file with the named presets; preset k gets fixtureValues(first + k).
// The comment line tells whether the program has rewritten the file since.
QByteArray presetsIni(const QStringList &names, const QString &color = "203040", const QString &lineWidth = "2",
                      int first = 0)
{
    static const char *const keys[] = {"Ix", "Iy", "Iz", "Wx", "Wy", "Wz", "Speed", "iterPerFrame"};
    QString s = QString(kFixtureComment) + "\nColor=" + color + "\nLineWidth=" + lineWidth + "\n\n";
    for (int k = 0; k < names.size(); ++k) {
        s += "[" + names[k] + "]\n";
        const Values v = fixtureValues(first + k);
        for (int f = 0; f < 8; ++f) s += QString("%1=%2\n").arg(keys[f]).arg(v[f], 0, 'g', 12);
        s += "\n";
    }
    return s.toUtf8();
}

Values valuesOf(const kvelta::Preset &p)
{
    return {p.ix, p.iy, p.iz, p.wx, p.wy, p.wz, p.speed, double(p.iterPerFrame)};
}

bool near(double a, double b)
{
    return qAbs(a - b) <= 1e-6 * qMax(1.0, qAbs(b));
}

bool sameValues(const Values &a, const Values &b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!near(a[i], b[i])) return false;
    return true;
}

QString show(const Values &v)
{
    QStringList l;
    for (double x : v) l << QString::number(x, 'g', 10);
    return l.join(", ");
}

#define COMPARE_VALUES(actual, expected)                                                                               \
    QVERIFY2(sameValues(actual, expected), qPrintable("got " + show(actual) + "; expected " + show(expected)))

const QStringList kABC = {"Alpha", "Beta", "Gamma"};
const QString kFull = "The preset table is full (500 presets). Delete a preset before adding another.";

} // namespace

class TestPresets : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> home, work;
    std::unique_ptr<testutil::ModalCatcher> catcher;
    MainWindow *w = nullptr;
    testutil::ScriptedDialogs *dialogs = nullptr;

    QString userIni() const { return home->path() + "/.kvelta/user.ini"; }

    // A fresh home and working folder with the two meshes; a file is only written when asked for.
    bool prepare(bool haveDefault, const QByteArray &defaultIni, bool haveUser, const QByteArray &userText)
    {
        home.reset(new QTemporaryDir);
        work.reset(new QTemporaryDir);
        if (!home->isValid() || !work->isValid()) return false;
        // An empty but present default.ini is written as well.
        const QByteArray defaultText = haveDefault ? (defaultIni.isNull() ? QByteArray("") : defaultIni) : QByteArray();
        if (!testutil::prepareWindowFolders(*home, *work, defaultText)) return false;
        if (haveUser) {
            if (!QDir(home->path()).mkpath(".kvelta")) return false;
            if (!testutil::writeAll(userIni(), userText)) return false;
        }
        return true;
    }

    // Builds and shows the window; warnings during construction are answered and recorded.
    bool start()
    {
        catcher.reset(new testutil::ModalCatcher);
        return testutil::startWindow(w, dialogs);
    }

    Values panel() const
    {
        return {w->ui->Ix->value(), w->ui->Iy->value(), w->ui->Iz->value(),    w->ui->WX->value(),
                w->ui->WY->value(), w->ui->WZ->value(), w->ui->speed->value(), w->ui->iterPerFrame->value()};
    }

    QStringList items() const
    {
        QStringList l;
        for (int i = 0; i < w->ui->Settings->count(); ++i) l << w->ui->Settings->itemText(i);
        return l;
    }

    // Moves the panel away from every fixture preset, as a user editing values would.
    Values markPanel()
    {
        w->ui->Iz->setValue(42.5);
        w->ui->WY->setValue(-7.25);
        return panel();
    }

    // Keys go to the selector, which has the focus and hands them to its edit field; sent to the
    // field directly, an ignored Return would travel up to the selector and be handled twice.
    void typeName(const QString &name)
    {
        w->ui->Settings->lineEdit()->clear();
        QTest::keyClicks(w->ui->Settings, name);
    }

    void act(const QString &action, const QString &name)
    {
        typeName(name);
        if (action == "enter")
            QTest::keyClick(w->ui->Settings, Qt::Key_Return);
        else if (action == "plus")
            QTest::mouseClick(w->ui->save, Qt::LeftButton);
        else if (action == "minus")
            QTest::mouseClick(w->ui->delete_2, Qt::LeftButton);
        else
            QFAIL(qPrintable("unknown action " + action));
    }

    kvelta::SettingsContent readUserIni() const
    {
        return kvelta::readSettingsText(QString::fromUtf8(testutil::readAll(userIni())));
    }

    QStringList names(const kvelta::SettingsContent &c) const
    {
        QStringList l;
        for (const kvelta::Preset &p : c.presets) l << p.name;
        return l;
    }

private slots:
    void cleanup()
    {
        delete w;
        w = nullptr;
        catcher.reset();
        QDir::setCurrent(QDir::tempPath());
        if (home) QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::WriteOwner);
        work.reset();
        home.reset();
    }

    void startup_data()
    {
        QTest::addColumn<bool>("haveDefault");
        QTest::addColumn<QByteArray>("defaultIni");
        QTest::addColumn<bool>("haveUser");
        QTest::addColumn<QByteArray>("userText");
        QTest::addColumn<QStringList>("expectItems");
        QTest::addColumn<Values>("expectPanel");
        QTest::addColumn<QStringList>("expectWarnings");
        QTest::addColumn<QColor>("expectColor");
        QTest::addColumn<float>("expectLineWidth");

        QTest::newRow("default.ini without user.ini")
            << true << presetsIni(kABC, "304050", "2") << false << QByteArray() << kABC << fixtureValues(0)
            << QStringList() << QColor(0x30, 0x40, 0x50) << 2.0f;
        QTest::newRow("user.ini wins over default.ini")
            << true << presetsIni({"Other"}, "304050", "2", 7) << true << presetsIni(kABC, "ffffff", "3", 3) << kABC
            << fixtureValues(3) << QStringList() << QColor(Qt::white) << 3.0f;
        QTest::newRow("user.ini without default.ini")
            << false << QByteArray() << true << presetsIni({"Solo"}, "000080", "1", 5) << QStringList{"Solo"}
            << fixtureValues(5) << QStringList() << QColor(0, 0, 0x80) << 1.0f;
        QTest::newRow("neither file") << false << QByteArray() << false << QByteArray() << QStringList()
                                      << kFormDefaults << QStringList{"missing default.ini"} << QColor(Qt::black)
                                      << 1.0f;
    }

    void startup()
    {
        QFETCH(bool, haveDefault);
        QFETCH(QByteArray, defaultIni);
        QFETCH(bool, haveUser);
        QFETCH(QByteArray, userText);
        QFETCH(QStringList, expectItems);
        QFETCH(Values, expectPanel);
        QFETCH(QStringList, expectWarnings);
        QFETCH(QColor, expectColor);
        QFETCH(float, expectLineWidth);

        QVERIFY(prepare(haveDefault, defaultIni, haveUser, userText));
        QVERIFY(start());

        // A missing data file is named in one box, with the folders it was looked for in.
        for (QString &text : expectWarnings)
            if (text.startsWith("missing "))
                text = "The program's data files were not found:\n" + text.mid(8) + "\n\nLooked for in:\n"
                       + QDir::toNativeSeparators(work->path()) + "\n"
                       + QDir::toNativeSeparators(kvelta::installedDataDir());
        QCOMPARE(catcher->texts(), expectWarnings);
        QCOMPARE(items(), expectItems);
        QCOMPARE(w->ui->Settings->currentIndex(), expectItems.isEmpty() ? -1 : 0);
        COMPARE_VALUES(panel(), expectPanel);

        // The view got the whole panel and the display settings, and stands still.
        GLWidget *g = w->glWidget;
        COMPARE_VALUES((Values{g->Ix, g->Iy, g->Iz, g->omegaX / g->speed, g->omegaY / g->speed, g->omegaZ / g->speed,
                               g->speed, double(g->iterPerFrame)}),
                       expectPanel);
        QVERIFY(near(g->Imin, qMin(expectPanel[0], qMin(expectPanel[1], expectPanel[2]))));
        QCOMPARE(g->backgroundColor, expectColor);
        QCOMPARE(g->lineWidth, expectLineWidth);
        QVERIFY(!g->timer->isActive());
        const QImage frame = g->grabFrameBuffer();
        QVERIFY2(testutil::isBackground(frame.pixelColor(2, 2), expectColor),
                 qPrintable(frame.pixelColor(2, 2).name()));

        // Reading saves nothing.
        if (haveUser)
            QCOMPARE(testutil::readAll(userIni()), userText);
        else
            QVERIFY(!QFileInfo::exists(home->path() + "/.kvelta"));
    }

    void pickWhileRunning()
    {
        QVERIFY(prepare(true, presetsIni(kABC), false, QByteArray()));
        QVERIFY(start());
        GLWidget *g = w->glWidget;
        w->ui->Draw->setChecked(true);
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(g->timer->isActive());

        double start[16];
        std::copy(g->bodyMatrix, g->bodyMatrix + 16, start);
        QVERIFY(QTest::qWaitFor([&] { return !std::equal(start, start + 16, g->bodyMatrix) && g->xLinesEnd > 30; }));

        double before[16];
        std::copy(g->bodyMatrix, g->bodyMatrix + 16, before);
        const int traceBefore = g->xLinesEnd;
        w->ui->Settings->setCurrentIndex(2);

        const Values v = fixtureValues(2);
        COMPARE_VALUES(panel(), v);
        QVERIFY(near(g->Ix, v[0]) && near(g->Iy, v[1]) && near(g->Iz, v[2]));
        QVERIFY(near(g->kx, (v[2] - v[1]) / v[0]) && near(g->ky, (v[0] - v[2]) / v[1])
                && near(g->kz, (v[1] - v[0]) / v[2]));
        QVERIFY(near(g->Imin, v[0]));
        QVERIFY2(near(g->omegaX, v[3] * v[6]) && near(g->omegaY, v[4] * v[6]) && near(g->omegaZ, v[5] * v[6]),
                 qPrintable(QString("%1 %2 %3").arg(g->omegaX).arg(g->omegaY).arg(g->omegaZ)));
        QVERIFY(near(g->speed, v[6]));
        QCOMPARE(g->iterPerFrame, int(v[7]));

        // Neither stopped nor reset: same orientation, same traces, the timers go on.
        QVERIFY(std::equal(before, before + 16, g->bodyMatrix));
        QVERIFY(g->xLinesEnd >= traceBefore);
        QVERIFY(g->timer->isActive());
        QVERIFY(w->statusTimer->isActive());
        QVERIFY(QTest::qWaitFor([&] { return !std::equal(before, before + 16, g->bodyMatrix); }));
        QVERIFY(g->xLinesEnd > traceBefore);

        QVERIFY(catcher->boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(userIni()));
    }

    void outOfRangeKeptInTable()
    {
        const QByteArray ini = "[Fast]\nIx=1\nIy=2\nIz=3\nWx=600\nWy=-700\nWz=0.5\nSpeed=2\niterPerFrame=2000000\n";
        QVERIFY(prepare(false, QByteArray(), true, ini));
        QVERIFY(start());

        // The boxes clamp; the view gets what they show.
        COMPARE_VALUES(panel(), (Values{1, 2, 3, 500, -500, 0.5, 2, 1000000}));
        QVERIFY(near(w->glWidget->omegaX, 1000) && near(w->glWidget->omegaY, -1000));
        QCOMPARE(w->glWidget->iterPerFrame, 1000000);

        // The table keeps the file's values until the preset is saved from the panel.
        act("plus", "Copy");
        const kvelta::SettingsContent c = readUserIni();
        QCOMPARE(names(c), (QStringList{"Fast", "Copy"}));
        COMPARE_VALUES(valuesOf(c.presets[0]), (Values{1, 2, 3, 600, -700, 0.5, 2, 2000000}));
        COMPARE_VALUES(valuesOf(c.presets[1]), (Values{1, 2, 3, 500, -500, 0.5, 2, 1000000}));

        act("plus", "Fast");
        COMPARE_VALUES(valuesOf(readUserIni().presets[0]), (Values{1, 2, 3, 500, -500, 0.5, 2, 1000000}));
        QVERIFY(catcher->boxes.isEmpty());
    }

    // Enter in the selector, "+" and "–". The panel is edited before each action (Iz 42.5, WY -7.25),
    // so that presets stored from the panel can be told from presets read from the file.
    // fileOrigin lists, for each preset of the rewritten file, the fixture preset it came from,
    // or -1 for the edited panel under the typed name; panelOrigin likewise for the panel afterwards.
    void selectorActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expectItems");
        QTest::addColumn<int>("expectCurrent");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QList<int>>("fileOrigin");
        QTest::addColumn<int>("panelOrigin");

        const QStringList twice = {"Alpha", "Beta", "Gamma", "Beta"};
        const QStringList none;
        const QList<int> unwritten;

        QTest::newRow("Enter: new name appends and saves")
            << "enter" << kABC << 1 << "Delta" << kABC + QStringList{"Delta"} << 3 << true << QList<int>{0, 1, 2, -1}
            << -1;
        QTest::newRow("Enter: listed name selects it")
            << "enter" << kABC << 2 << "Alpha" << kABC << 0 << false << unwritten << 0;
        QTest::newRow("Enter: empty field does nothing")
            << "enter" << kABC << 1 << "" << kABC << 1 << false << unwritten << -1;
        QTest::newRow("Enter: first name into an empty selector")
            << "enter" << none << -1 << "First" << QStringList{"First"} << 0 << true << QList<int>{-1} << -1;

        QTest::newRow("+: listed name overwrites it")
            << "plus" << kABC << 0 << "Beta" << kABC << 0 << true << QList<int>{0, -1, 2} << -1;
        QTest::newRow("+: new name appends at the bottom")
            << "plus" << kABC << 1 << "Delta" << kABC + QStringList{"Delta"} << 1 << true << QList<int>{0, 1, 2, -1}
            << -1;
        QTest::newRow("+: names are case-sensitive") << "plus" << kABC << 1 << "beta" << kABC + QStringList{"beta"} << 1
                                                     << true << QList<int>{0, 1, 2, -1} << -1;
        QTest::newRow("+: the later of two equal names")
            << "plus" << twice << 1 << "Beta" << twice << 1 << true << QList<int>{0, 1, 2, -1} << -1;
        QTest::newRow("+: into an empty selector")
            << "plus" << none << -1 << "First" << QStringList{"First"} << 0 << true << QList<int>{-1} << -1;

        QTest::newRow("–: the first selects the new first")
            << "minus" << kABC << 0 << "Alpha" << QStringList{"Beta", "Gamma"} << 0 << true << QList<int>{1, 2} << 1;
        QTest::newRow("–: the selected third selects the second")
            << "minus" << kABC << 2 << "Gamma" << QStringList{"Alpha", "Beta"} << 1 << true << QList<int>{0, 1} << 1;
        QTest::newRow("–: a typed name, not the highlighted one")
            << "minus" << kABC << 2 << "Alpha" << QStringList{"Beta", "Gamma"} << 1 << true << QList<int>{1, 2} << 2;
        QTest::newRow("–: the only preset leaves the panel as it is")
            << "minus" << QStringList{"Solo"} << 0 << "Solo" << none << -1 << true << QList<int>{} << -1;
        QTest::newRow("–: a name that is not listed")
            << "minus" << kABC << 1 << "Nobody" << kABC << 1 << false << unwritten << -1;
        QTest::newRow("–: the later of two equal names")
            << "minus" << twice << 1 << "Beta" << kABC << 0 << true << QList<int>{0, 1, 2} << 0;
        QTest::newRow("–: empty table") << "minus" << none << -1 << "Nobody" << none << -1 << false << unwritten << -1;
    }

    void selectorActions()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, presets);
        QFETCH(int, select);
        QFETCH(QString, typed);
        QFETCH(QStringList, expectItems);
        QFETCH(int, expectCurrent);
        QFETCH(bool, written);
        QFETCH(QList<int>, fileOrigin);
        QFETCH(int, panelOrigin);

        const QByteArray fixture = presetsIni(presets);
        QVERIFY(prepare(false, QByteArray(), true, fixture));
        QVERIFY(start());
        QCOMPARE(items(), presets);
        if (select >= 0) w->ui->Settings->setCurrentIndex(select);
        const Values marked = markPanel();

        act(action, typed);

        QCOMPARE(catcher->texts(), QStringList());
        QCOMPARE(items(), expectItems);
        QCOMPARE(w->ui->Settings->currentIndex(), expectCurrent);
        // Entry i of the selector is preset i.
        QCOMPARE(w->settingsNames, expectItems);
        QCOMPARE(w->lastSetting, expectItems.size() - 1);
        COMPARE_VALUES(panel(), panelOrigin < 0 ? marked : fixtureValues(panelOrigin));

        if (!written) {
            QCOMPARE(testutil::readAll(userIni()), fixture);
            return;
        }
        QVERIFY(!testutil::readAll(userIni()).contains(kFixtureComment));
        const kvelta::SettingsContent c = readUserIni();
        QStringList expectNames;
        for (int o : fileOrigin) expectNames << (o < 0 ? typed : presets[o]);
        QCOMPARE(names(c), expectNames);
        for (int i = 0; i < fileOrigin.size(); ++i)
            COMPARE_VALUES(valuesOf(c.presets[i]), fileOrigin[i] < 0 ? marked : fixtureValues(fileOrigin[i]));
        QCOMPARE(c.color, QColor(0x20, 0x30, 0x40));
        QCOMPARE(c.lineWidth, 2.0f);
    }

    // The names, the bodies and lastSetting are views of the store, not copies: whatever changes
    // the store (here directly, past every window function) shows in them at once, and they read
    // as the string lists and the int they have always been.
    void facesFollowTheStore()
    {
        QVERIFY(prepare(false, QByteArray(), true, presetsIni(kABC)));
        QVERIFY(start());
        QCOMPARE(w->settingsNames, kABC);
        QCOMPARE(w->settingsBodies, (QStringList{"", "", ""}));
        QCOMPARE(w->lastSetting, 2);

        kvelta::Preset delta;
        delta.name = QStringLiteral("Delta");
        delta.body = QStringLiteral("t_handle.obj");
        QVERIFY(w->presetStore.append(delta));
        w->presetStore[0].name = QStringLiteral("Aleph");
        w->presetStore.takeAt(1);
        const QStringList names = {"Aleph", "Gamma", "Delta"};
        QCOMPARE(w->settingsNames, names);
        QVERIFY(w->settingsNames != kABC);
        QCOMPARE(w->settingsBodies, (QStringList{"", "", "t_handle.obj"}));
        QVERIFY(w->lastSetting == 2);
        QCOMPARE(w->settingsNames.size(), names.size());
        QCOMPARE(w->settingsNames.count(), names.count());
        QCOMPARE(w->settingsNames[2], QStringLiteral("Delta"));
        QCOMPARE(w->settingsBodies.at(2), QStringLiteral("t_handle.obj"));
        QStringList walked;
        for (const QString &name : w->settingsNames) walked << name;
        QCOMPARE(walked, names);
        const QStringList copy = w->settingsNames;
        QCOMPARE(copy, names);
        int last = w->lastSetting;
        QCOMPARE(last, 2);
        for (int i = 0; i <= w->lastSetting; ++i) QCOMPARE(w->settingsNames.at(i), names.at(i));

        w->presetStore.clear();
        QVERIFY(w->settingsNames.isEmpty());
        QCOMPARE(w->settingsBodies.size(), 0);
        QCOMPARE(w->lastSetting, -1);
        last = w->lastSetting;
        QCOMPARE(last + 1, 0);
    }

    // Deleting a preset writes the file once from what the window holds and reads nothing back: a
    // file changed behind the window's back since the start is overwritten, not shown, and the
    // presets kept keep their values to the last bit (read back, the file's six digits would round
    // them). Values written through the public columns are what the file gets.
    void deleteWritesOnceReadsNothing()
    {
        QVERIFY(prepare(false, QByteArray(), true, presetsIni(kABC)));
        QVERIFY(start());
        QVERIFY(testutil::writeAll(userIni(), presetsIni({"Intruder", "Other"}, "102030", "3", 5)));
        const double wx = 0.1234567891; // more digits than the file keeps
        w->settingsWx[2] = wx;
        w->settingsIterPerFrame[2] = 77;
        QSignalSpy saves(w, &MainWindow::settingsSaved);
        w->ui->Settings->setCurrentIndex(1);

        act("minus", "Beta");

        QCOMPARE(catcher->texts(), QStringList());
        QCOMPARE(saves.count(), 1);
        const QStringList left = {"Alpha", "Gamma"};
        QCOMPARE(items(), left);
        QCOMPARE(w->settingsNames, left);
        QCOMPARE(w->lastSetting, 1);
        const kvelta::SettingsContent c = readUserIni();
        QCOMPARE(names(c), left);
        COMPARE_VALUES(valuesOf(c.presets[0]), fixtureValues(0));
        Values gamma = fixtureValues(2);
        gamma[3] = 0.123457;
        gamma[7] = 77;
        COMPARE_VALUES(valuesOf(c.presets[1]), gamma);
        QCOMPARE(w->settingsWx[1], wx);
        // The window's own appearance, not the changed file's.
        QCOMPARE(c.color, QColor(0x20, 0x30, 0x40));
    }

    // A new preset's name must read back from the settings file as it was typed: names the file
    // cannot hold are refused with a message (and nothing is written), every other one comes
    // back the same after a save and a restart. Each character in turn, by "+" and by Enter.
    void presetNamesSurviveARestart_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("+: plain") << "plus"
                                  << "Tumbling box" << true;
        QTest::newRow("+: Cyrillic, symbols, inner blanks")
            << "plus" << QString::fromUtf8("Волчок  ½ · ω→L (x²)") << true;
        QTest::newRow("+: a tab inside") << "plus"
                                         << "tab\tinside" << true;
        QTest::newRow("+: ] ") << "plus"
                               << "Tricky ]name" << false;
        QTest::newRow("+: [") << "plus"
                              << "a [b" << false;
        QTest::newRow("+: #") << "plus"
                              << "name# x" << false;
        QTest::newRow("+: =") << "plus"
                              << "a=b" << false;
        QTest::newRow("+: line feed") << "plus"
                                      << "two\nlines" << false;
        QTest::newRow("+: carriage return") << "plus"
                                            << "two\rlines" << false;
        QTest::newRow("+: leading blank") << "plus"
                                          << " lead" << false;
        QTest::newRow("+: trailing blank") << "plus"
                                           << "trail " << false;
        QTest::newRow("+: blanks only") << "plus"
                                        << "   " << false;
        QTest::newRow("+: empty") << "plus"
                                  << "" << false;
        QTest::newRow("Enter: plain") << "enter"
                                      << "Fine name" << true;
        QTest::newRow("Enter: ]") << "enter"
                                  << "x]y" << false;
        QTest::newRow("Enter: trailing blank") << "enter"
                                               << "Fine " << false;
    }

    void presetNamesSurviveARestart()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(bool, kept);
        const QByteArray fixture = presetsIni(kABC);
        QVERIFY(prepare(false, QByteArray(), true, fixture));
        QVERIFY(start());
        w->ui->Settings->setCurrentIndex(1);
        const Values marked = markPanel();

        if (action == "plus") {
            w->ui->Settings->setEditText(name);
            QCOMPARE(w->ui->Settings->currentText(), name);
            QTest::mouseClick(w->ui->save, Qt::LeftButton);
        } else {
            act("enter", name);
        }

        if (!kept) {
            QCOMPARE(catcher->texts(), QStringList{"A preset name may not be empty, begin or end with a blank, or "
                                                   "contain [ ] # = or a line break."});
            QCOMPARE(items(), kABC);
            QCOMPARE(w->settingsNames, kABC);
            QCOMPARE(w->ui->Settings->currentIndex(), 1);
            // The name stays in the field for another try.
            QCOMPARE(w->ui->Settings->currentText(), name);
            COMPARE_VALUES(panel(), marked);
            QCOMPARE(testutil::readAll(userIni()), fixture);
            return;
        }
        QCOMPARE(catcher->texts(), QStringList());
        QCOMPARE(items(), kABC + QStringList{name});
        // A restart reads the name back exactly, with the panel's values.
        delete w;
        w = nullptr;
        QVERIFY(start());
        QCOMPARE(items(), kABC + QStringList{name});
        w->ui->Settings->setCurrentIndex(3);
        COMPARE_VALUES(panel(), marked);
    }

    // The drop-down list is as wide as its longest name, so that the two intermediate-axis
    // presets of the program's own file read in full; the field keeps its size, and the list
    // stays on the screen. A longer name added later widens it again.
    void listShowsWholeNames()
    {
        QVERIFY(prepare(true, testutil::readAll(KVELTA_DATA_DIR "/default.ini"), false, QByteArray()));
        // The bodies that the file's presets name, which lie beside it where it is installed.
        for (const QString &body : QDir(KVELTA_DATA_DIR).entryList({"*.obj"}, QDir::Files))
            QVERIFY(testutil::copyFile(KVELTA_DATA_DIR "/" + body, work->filePath(body)));
        QVERIFY(start());
        QComboBox *box = w->ui->Settings;
        const int fieldWidth = box->width();
        auto check = [&]() {
            box->showPopup();
            QAbstractItemView *list = box->view();
            QTRY_VERIFY(list->isVisible());
            const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int i = 0; i < box->count(); ++i) {
                // The part of the item's width the list shows (Qt 5 makes it a pixel wider than the
                // list); a list of more names than it shows at once scrolls, so only the width counts.
                QRect item = list->visualRect(list->model()->index(i, 0));
                item.setLeft(std::max(item.left(), 0));
                item.setRight(std::min(item.right(), list->viewport()->width() - 1));
                const int text = list->fontMetrics().horizontalAdvance(box->itemText(i));
                QVERIFY2(item.width() >= text + margin,
                         qPrintable(
                             QString("%1: %2 px for %3 px of text").arg(box->itemText(i)).arg(item.width()).arg(text)));
            }
            QWidget *popup = list->window();
            QVERIFY(box->screen()->availableGeometry().contains(popup->frameGeometry()));
            box->hidePopup();
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(box->width(), fieldWidth);
        };
        QVERIFY(box->count() >= 2);
        check();
        if (QTest::currentTestFailed()) return;
        act("plus", "An intermediate axis flip with a much longer name than any before");
        QCOMPARE(catcher->texts(), QStringList());
        check();
    }

    // An import replaces the presets the user has: it asks first, and Cancel keeps them.
    void importReplacesEverything_data()
    {
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<bool>("replace");
        QTest::newRow("three presets, Replace") << kABC << true;
        QTest::newRow("three presets, Cancel") << kABC << false;
        QTest::newRow("one preset, Replace") << QStringList{"Solo"} << true;
        QTest::newRow("none to replace: not asked") << QStringList() << true;
    }

    void importReplacesEverything()
    {
        QFETCH(QStringList, presets);
        QFETCH(bool, replace);
        const QByteArray fixture = presetsIni(presets);
        QVERIFY(prepare(false, QByteArray(), true, fixture));
        const QString path = work->filePath("other.ini");
        QVERIFY(testutil::writeAll(path, presetsIni({"Xi", "Omicron"}, "ff8000", "3", 10)));
        QVERIFY(start());
        if (!presets.isEmpty()) w->ui->Settings->setCurrentIndex(presets.size() - 1);
        const Values before = panel();
        dialogs->openAnswer = path;
        catcher->answer = replace ? QMessageBox::Yes : QMessageBox::Cancel;

        w->ui->actionLoad_settings_file->trigger();

        QCOMPARE(dialogs->asked, QStringList{"Open settings file | Settings *.ini (*.ini);;All files (*.*)"});
        QCOMPARE(dialogs->lastDir, QDir::currentPath());
        if (presets.isEmpty()) {
            QCOMPARE(catcher->texts(), QStringList());
        } else {
            QCOMPARE(catcher->texts(),
                     QStringList{
                         QString("Replace the %1 with the 2 presets in %2?")
                             .arg(presets.size() == 1 ? QString("1 preset") : QString("%1 presets").arg(presets.size()))
                             .arg(path)});
            QCOMPARE(catcher->boxes[0].title, QStringLiteral("Replace presets"));
        }
        if (!replace) {
            QCOMPARE(items(), presets);
            QCOMPARE(w->settingsNames, presets);
            COMPARE_VALUES(panel(), before);
            QCOMPARE(w->messageLabel->text(), QString());
            QCOMPARE(w->glWidget->backgroundColor, QColor(0x20, 0x30, 0x40));
            QCOMPARE(testutil::readAll(userIni()), fixture);
            return;
        }
        QCOMPARE(items(), (QStringList{"Xi", "Omicron"}));
        QCOMPARE(w->ui->Settings->currentIndex(), 0);
        QCOMPARE(w->settingsNames, (QStringList{"Xi", "Omicron"}));
        COMPARE_VALUES(panel(), fixtureValues(10));
        QVERIFY(near(w->glWidget->omegaY, fixtureValues(10)[4] * fixtureValues(10)[6]));
        QCOMPARE(w->messageLabel->text(), "<small>settings " + path + " loaded</small>");

        // The view takes the file's colour and line width at once.
        GLWidget *g = w->glWidget;
        QCOMPARE(g->backgroundColor, QColor(0xff, 0x80, 0x00));
        QCOMPARE(g->lineWidth, 3.0f);
        const QImage frame = g->grabFrameBuffer();
        QVERIFY2(testutil::isBackground(frame.pixelColor(2, 2), QColor(0xff, 0x80, 0x00)),
                 qPrintable(frame.pixelColor(2, 2).name()));
        g->makeCurrent();
        GLfloat glWidth = 0;
        glGetFloatv(GL_LINE_WIDTH, &glWidth);
        QCOMPARE(glWidth, 3.0f);

        // The per-user file now holds the imported presets and display settings.
        const kvelta::SettingsContent c = readUserIni();
        QCOMPARE(names(c), (QStringList{"Xi", "Omicron"}));
        COMPARE_VALUES(valuesOf(c.presets[0]), fixtureValues(10));
        COMPARE_VALUES(valuesOf(c.presets[1]), fixtureValues(11));
        QCOMPARE(c.color, QColor(0xff, 0x80, 0x00));
        QCOMPARE(c.lineWidth, 3.0f);
    }

    void importThatFails_data()
    {
        QTest::addColumn<QString>("answer"); // relative to the working folder; empty: cancelled
        QTest::addColumn<bool>("warned");
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("missing file") << "nothere.ini" << true;
        QTest::newRow("a folder") << "folder.ini" << true;
    }

    void importThatFails()
    {
        QFETCH(QString, answer);
        QFETCH(bool, warned);

        const QByteArray fixture = presetsIni(kABC);
        QVERIFY(prepare(false, QByteArray(), true, fixture));
        QVERIFY(QDir(work->path()).mkdir("folder.ini"));
        QVERIFY(start());
        w->ui->Settings->setCurrentIndex(2);
        const Values marked = markPanel();
        const QString message = w->messageLabel->text(); // the panel's moments may have a note
        const QString path = answer.isEmpty() ? QString() : work->filePath(answer);
        dialogs->openAnswer = path;

        w->ui->actionLoad_settings_file->trigger();

        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(catcher->texts(), warned ? QStringList{"Can't open " + path} : QStringList());
        QCOMPARE(items(), kABC);
        QCOMPARE(w->ui->Settings->currentIndex(), 2);
        QCOMPARE(w->settingsNames, kABC);
        COMPARE_VALUES(panel(), marked);
        QCOMPARE(w->messageLabel->text(), message);
        QCOMPARE(w->glWidget->backgroundColor, QColor(0x20, 0x30, 0x40));
        QCOMPARE(w->glWidget->lineWidth, 2.0f);
        QCOMPARE(testutil::readAll(userIni()), fixture);

        // The presets in memory are whole: the next save writes all of them.
        act("plus", "Delta");
        QCOMPARE(names(readUserIni()), kABC + QStringList{"Delta"});
        COMPARE_VALUES(valuesOf(readUserIni().presets[1]), fixtureValues(1));
    }

    // The per-user file cannot be written. The tests may run as root, for whom permissions do not
    // stop writes, so the folder is blocked by things in the way rather than by modes, except for
    // the read-only file, whose mode the program itself honours.
    void unwritableSettings_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expectNames");

        const QStringList withDelta = kABC + QStringList{"Delta"};
        const QStringList imported = {"Xi", "Omicron"};
        QTest::newRow(".kvelta is a file, +") << "kvelta file"
                                              << "plus" << withDelta;
        QTest::newRow(".kvelta is a file, Enter") << "kvelta file"
                                                  << "enter" << withDelta;
        QTest::newRow(".kvelta is a file, –") << "kvelta file"
                                              << "minus" << kABC;
        QTest::newRow(".kvelta is a file, import") << "kvelta file"
                                                   << "import" << imported;
        QTest::newRow("read-only user.ini, +") << "read-only"
                                               << "plus" << withDelta;
        QTest::newRow("read-only user.ini, –") << "read-only"
                                               << "minus" << kABC;
        QTest::newRow("read-only user.ini, import") << "read-only"
                                                    << "import" << imported;
        QTest::newRow("user.ini is a folder, +") << "folder"
                                                 << "plus" << QStringList{"Delta"};
    }

    void unwritableSettings()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, action);
        QFETCH(QStringList, expectNames);

        const QByteArray fixture = presetsIni(kABC);
        QVERIFY(prepare(true, fixture, obstacle == "read-only", fixture));
        const QString kvelta = home->path() + "/.kvelta";
        if (obstacle == "kvelta file") QVERIFY(testutil::writeAll(kvelta, "in the way"));
        if (obstacle == "read-only") QVERIFY(QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::ReadGroup));
        if (obstacle == "folder") QVERIFY(QDir(home->path()).mkpath(".kvelta/user.ini"));
        const QString importPath = work->filePath("other.ini");
        QVERIFY(testutil::writeAll(importPath, presetsIni({"Xi", "Omicron"}, "ff8000", "3", 10)));

        QVERIFY(start());
        // A folder in place of user.ini is taken for the per-user file and cannot be read.
        QCOMPARE(catcher->texts(), obstacle == "folder" ? QStringList{"Can't open " + userIni()} : QStringList());
        catcher->boxes.clear();
        QCOMPARE(items(), obstacle == "folder" ? QStringList() : kABC);

        if (action == "import") {
            dialogs->openAnswer = importPath;
            catcher->answer = QMessageBox::Yes;
            w->ui->actionLoad_settings_file->trigger();
        } else {
            if (action == "minus") w->ui->Settings->setCurrentIndex(1);
            act(action, action == "minus" ? "Beta" : "Delta");
        }

        QStringList expectTexts{"Can't write settings to " + userIni()};
        if (action == "import") expectTexts.prepend("Replace the 3 presets with the 2 presets in " + importPath + "?");
        QCOMPARE(catcher->texts(), expectTexts);
        // Nothing is lost in memory: a failed delete keeps the preset.
        QCOMPARE(w->settingsNames, expectNames);
        QCOMPARE(items(), expectNames);
        if (action == "minus") QCOMPARE(w->ui->Settings->currentIndex(), 1);

        // And nothing changed on disk.
        if (obstacle == "kvelta file") QCOMPARE(testutil::readAll(kvelta), QByteArray("in the way"));
        if (obstacle == "read-only") {
            QCOMPARE(testutil::readAll(userIni()), fixture);
            QVERIFY(!(QFileInfo(userIni()).permissions() & QFile::WriteOwner));
        }
        if (obstacle == "folder") QVERIFY(QFileInfo(userIni()).isDir());
        QCOMPARE(QDir(home->path() + "/.kvelta").entryList(QDir::Files | QDir::Hidden),
                 obstacle == "read-only" ? QStringList{"user.ini"} : QStringList());
    }

    // 501 sections in the file: the table holds 500, and a 501st preset is refused.
    void fullTable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("+ with a new name") << "plus"
                                           << "Extra" << true;
        QTest::newRow("Enter with a new name") << "enter"
                                               << "Extra" << true;
        QTest::newRow("+ with a listed name") << "plus"
                                              << "P7" << false;
        QTest::newRow("Enter with a listed name") << "enter"
                                                  << "P499" << false;
    }

    void fullTable()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(bool, refused);

        QStringList many;
        for (int k = 0; k <= 500; ++k) many << QString("P%1").arg(k);
        const QByteArray fixture = presetsIni(many);
        QVERIFY(prepare(false, QByteArray(), true, fixture));
        QVERIFY(start());
        QCOMPARE(w->ui->Settings->count(), 500);
        QCOMPARE(w->lastSetting, 499);
        QCOMPARE(w->ui->Settings->itemText(499), QString("P499"));

        w->ui->Settings->setCurrentIndex(7);
        const Values marked = markPanel();
        act(action, typed);

        QCOMPARE(w->ui->Settings->count(), 500);
        QCOMPARE(w->settingsNames, many.mid(0, 500));
        QCOMPARE(w->lastSetting, 499);
        if (refused) {
            QCOMPARE(catcher->texts(), QStringList{kFull});
            // The selector and the panel still agree: the entry that was shown stays current,
            // and the typed name stays in the field for another try.
            QCOMPARE(w->ui->Settings->currentIndex(), 7);
            QCOMPARE(w->ui->Settings->currentText(), typed);
            COMPARE_VALUES(panel(), marked);
            QCOMPARE(testutil::readAll(userIni()), fixture);
        } else if (action == "plus") {
            QCOMPARE(catcher->texts(), QStringList());
            const kvelta::SettingsContent c = readUserIni();
            QCOMPARE(names(c), many.mid(0, 500));
            COMPARE_VALUES(valuesOf(c.presets[7]), marked);
        } else {
            QCOMPARE(catcher->texts(), QStringList());
            QCOMPARE(w->ui->Settings->currentIndex(), 499);
            COMPARE_VALUES(panel(), fixtureValues(499));
        }
    }
};

QTEST_MAIN(TestPresets)
#include "tst_presets.moc"
