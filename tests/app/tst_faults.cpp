// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input and failing surroundings, run against a real main window: what the user is told,
// and that the presets, the settings file and the view survive.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>

#include <cmath>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "about.h"

#include "glwidget.h"
#include "datafiles.h"
#include "mainwindow.h"
#include "plotwindow.h"
#include "settingsfile.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

namespace {

// Answers the window's dialogs with prepared values.
using testutil::isBackground;
using testutil::kCube;
using testutil::ScriptedDialogs;

const QStringList kNames = {"Alpha", "Beta", "Gamma"};

QByteArray presetsText(const QStringList &names, const char *color)
{
    QByteArray s = QByteArray("Color=") + color + "\nLineWidth=2\n\n";
    int i = 1;
    for (const QString &n : names) {
        s += "[" + n.toUtf8() + "]\nIx=" + QByteArray::number(i) + "\nIy=2\nIz=3\nWx=0.1\nWy=" + QByteArray::number(i)
             + "\nWz=0.1\nSpeed=1\niterPerFrame=100\n\n";
        ++i;
    }
    return s;
}

// Fills the file system holding dir until a write fails.
bool fillUp(const QString &dir)
{
    QFile filler(dir + "/filler");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray chunk(1024, 'x');
    for (int i = 0; i < 1 << 20; ++i)
        if (filler.write(chunk) != chunk.size()) return true;
    return false;
}

QProcess::ExitStatus run(const QString &program, const QStringList &args, QString *err)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        *err = program + " did not finish";
        return QProcess::CrashExit;
    }
    *err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QProcess::NormalExit : QProcess::CrashExit;
}

#ifdef Q_OS_UNIX
constexpr uid_t kNobody = 65534;
// Under root, runs the scope with the effective user kNobody; else changes nothing.
struct Unprivileged {
    bool root = geteuid() == 0;
    bool ok = !root || seteuid(kNobody) == 0;
    ~Unprivileged()
    {
        if (root && ok && seteuid(0) != 0) qFatal("cannot become root again");
    }
};

#endif

// Makes folder take no new entries while its files stay writable for the user who saves:
// without write permission for its owner. Root may write anything, so as root the folder
// and its files are given to an ordinary user, and the saving is done as that user
// (see Unprivileged). False if the folder still takes a new file.
bool refuseNewFiles(const QString &folder)
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0) {
        const QByteArray f = QFile::encodeName(folder);
        if (chown(f.constData(), kNobody, gid_t(-1)) != 0) return false;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (chown(QFile::encodeName(folder + "/" + name).constData(), kNobody, gid_t(-1)) != 0) return false;
        // The way there must stay open to that user.
        for (QString up = QFileInfo(folder).absolutePath(); up != QDir::tempPath() && up.size() > 1;
             up = QFileInfo(up).absolutePath())
            QFile::setPermissions(up, QFileInfo(up).permissions() | QFile::ExeOther);
    }
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther))
        return false;
    Unprivileged as;
    QFile probe(folder + "/probe");
    return as.ok && !probe.open(QIODevice::WriteOnly);
#else
    return false;
#endif
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    ScriptedDialogs *dialogs = nullptr;
    QString mounted;   // a tmpfs the current test put over the settings folder
    QString immutable; // a folder the current test made refuse new files
    QByteArray userFixture;

    QString kveltaDir() const { return home.path() + "/.kvelta"; }
    QString userIni() const { return kveltaDir() + "/user.ini"; }
    QStringList items() const
    {
        QStringList l;
        for (int i = 0; i < w->ui->Settings->count(); ++i) l << w->ui->Settings->itemText(i);
        return l;
    }
    // The export of the given kind, as a user starts it: the image and the traces from the File
    // menu, the plot's data from the button of the plot window (opened first).
    void triggerExport(const QString &what)
    {
        if (what == "image") {
            w->ui->actionExport_as_image->trigger();
        } else if (what == "lines") {
            w->ui->actionExport_lines_as_OBJ->trigger();
        } else {
            if (!w->actionAngular_velocity_plot->isChecked()) w->actionAngular_velocity_plot->trigger();
            QTRY_VERIFY(w->plotWindow && w->plotWindow->isVisible());
            w->plotWindow->exportButton->click();
        }
    }

    kvelta::SettingsContent onDisk() const
    {
        return kvelta::readSettingsText(QString::fromUtf8(testutil::readAll(userIni())));
    }
    static QStringList names(const kvelta::SettingsContent &c)
    {
        QStringList l;
        for (const kvelta::Preset &p : c.presets) l << p.name;
        return l;
    }

    // The current view's next frame, once it is shown and laid out; false if it never is.
    bool frame(QImage &image)
    {
        GLWidget *v = w->glWidget;
        if (!QTest::qWaitFor([v] { return v->isVisible() && v->height() > 300; })) return false;
        v->drawEllipsoid = false;
        v->updateGL();
        image = v->grabFrameBuffer();
        return true;
    }

    void removeSettingsFolder()
    {
        QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::WriteOwner);
        if (QFileInfo(kveltaDir()).isDir())
            QDir(kveltaDir()).removeRecursively();
        else
            QFile::remove(kveltaDir());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testutil::prepareWindowFolders(home, work, "# nothing here\n"));
        QVERIFY(testutil::writeAll(work.filePath("cube.obj"), kCube));
        userFixture = presetsText(kNames, "203040");
    }

    // Every test starts with three presets in the per-user file.
    void init()
    {
        removeSettingsFolder();
        QVERIFY(QDir().mkpath(kveltaDir()));
        QVERIFY(testutil::writeAll(userIni(), userFixture));
        QVERIFY(testutil::startWindow(w, dialogs));
        QCOMPARE(items(), kNames);
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        if (!mounted.isEmpty()) {
            QString err;
            if (run("umount", {mounted}, &err) != QProcess::NormalExit) qWarning("umount: %s", qPrintable(err));
            mounted.clear();
        }
        if (!immutable.isEmpty()) {
            QFile::setPermissions(immutable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            immutable.clear();
        }
        removeSettingsFolder();
    }

    // A save that cannot happen: the change stays in the window, the file on disk stays whole,
    // and once the obstacle is gone the next save writes everything.
    void settingsCannotBeWritten_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow(".kvelta is a file") << "kvelta file";
        QTest::newRow("user.ini is a folder") << "folder";
        // Root may write anything: the program itself honours a mode without write bits.
        QTest::newRow("read-only user.ini") << "read-only";
        QTest::newRow("full disk") << "full disk";
    }

    void settingsCannotBeWritten()
    {
        QFETCH(QString, obstacle);
        if (obstacle == "kvelta file") {
            removeSettingsFolder();
            QVERIFY(testutil::writeAll(kveltaDir(), "in the way"));
        } else if (obstacle == "folder") {
            QVERIFY(QFile::remove(userIni()));
            QVERIFY(QDir().mkpath(userIni()));
        } else if (obstacle == "read-only") {
            QVERIFY(QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else {
            QString err;
            if (run("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", kveltaDir()}, &err) != QProcess::NormalExit)
                QSKIP(qPrintable("cannot mount a small tmpfs to fill (needs root): " + err));
            mounted = kveltaDir();
            QVERIFY(testutil::writeAll(userIni(), userFixture));
            QVERIFY(fillUp(kveltaDir()));
        }
        const QStringList before = QDir(kveltaDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        testutil::ModalCatcher catcher;
        dialogs->colorAnswer = QColor(0xff, 0x80, 0x00);
        w->ui->actionBackground_color->trigger();
        QTRY_COMPARE(catcher.texts(), QStringList{"Can't write settings to " + userIni()});
        QCOMPARE(catcher.boxes.first().title, QStringLiteral("Warning"));

        // The window keeps the new colour and every preset.
        QCOMPARE(w->backgroundColor, QColor(0xff, 0x80, 0x00));
        QCOMPARE(w->glWidget->backgroundColor, QColor(0xff, 0x80, 0x00));
        QCOMPARE(w->settingsNames, kNames);
        QCOMPARE(items(), kNames);
        // On disk nothing changed, and no half-written file is left over.
        if (obstacle == "kvelta file") {
            QCOMPARE(testutil::readAll(kveltaDir()), QByteArray("in the way"));
        } else {
            QCOMPARE(QDir(kveltaDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
            if (obstacle == "folder")
                QVERIFY(QFileInfo(userIni()).isDir());
            else
                QCOMPARE(testutil::readAll(userIni()), userFixture);
        }

        // The obstacle goes; the next save writes the colour from before with the rest.
        if (obstacle == "kvelta file")
            QVERIFY(QFile::remove(kveltaDir()));
        else if (obstacle == "folder")
            QVERIFY(QDir(userIni()).removeRecursively());
        else if (obstacle == "read-only")
            QVERIFY(QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::WriteOwner));
        else
            QVERIFY(QFile::remove(kveltaDir() + "/filler"));
        dialogs->doubleAnswer = 3;
        w->ui->actionLine_width->trigger();
        QCOMPARE(catcher.boxes.size(), 1);
        const kvelta::SettingsContent c = onDisk();
        QCOMPARE(names(c), kNames);
        QCOMPARE(c.color, QColor(0xff, 0x80, 0x00));
        QCOMPARE(c.lineWidth, 3.0f);
    }

    // What the import makes of things that are not a presets file. Refused ones leave the
    // presets, the view and the per-user file exactly as they were.
    void importOfNonSettings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // before the path; empty: imported
        QTest::newRow("a folder") << "folder"
                                  << "Can't open ";
        QTest::newRow("random bytes with NULs") << "binary"
                                                << "Not a settings file: ";
        QTest::newRow("presets with one NUL byte") << "one NUL"
                                                   << "Not a settings file: ";
        QTest::newRow("100 MB of presets") << "huge"
                                           << "Not a settings file: ";
        QTest::newRow("/dev/zero") << "zero"
                                   << "Not a settings file: ";
        // Text, but not a word of it the reader knows: no preset section, no known key.
        QTest::newRow("plain text") << "text"
                                    << "Not a settings file: ";
        QTest::newRow("keys of something else") << "keys"
                                                << "Not a settings file: ";
        // Lines in brackets alone make no presets: replacing the user's with "milk" would lose them.
        QTest::newRow("a shopping list") << "shopping"
                                         << "Not a settings file: ";
        QTest::newRow("a real file with one preset") << "one preset"
                                                     << "";
        // NULs are normal in UTF-16: with a byte-order mark the file is read as text.
        QTest::newRow("UTF-16 presets with byte-order mark") << "utf16"
                                                             << "";
    }

    void importOfNonSettings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath("import.ini");
        const QByteArray imported = presetsText({"Xi", "Omicron"}, "ff8000");
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "binary") {
            QByteArray bytes(64 * 1024, '\0');
            QRandomGenerator gen(7);
            for (char &b : bytes)
                if (gen.bounded(4)) b = char(gen.bounded(256));
            QVERIFY(bytes.contains('\0'));
            QVERIFY(testutil::writeAll(path, bytes));
        } else if (kind == "one NUL") {
            QVERIFY(testutil::writeAll(path, imported + QByteArray(1, '\0') + imported));
        } else if (kind == "huge") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray block;
            while (block.size() < 1024 * 1024) block += imported;
            for (int i = 0; i < 100; ++i) QCOMPARE(f.write(block), qint64(block.size()));
        } else if (kind == "text") {
            QVERIFY(testutil::writeAll(path, "hello world\n"));
        } else if (kind == "keys") {
            QVERIFY(testutil::writeAll(path, "width=3\nname = value # comment\n"));
        } else if (kind == "shopping") {
            QVERIFY(testutil::writeAll(path, "[milk]\neggs\nbread\nbutter\n"));
        } else if (kind == "one preset") {
            QVERIFY(testutil::writeAll(path, presetsText({"Xi"}, "ff8000")));
        } else if (kind == "zero") {
            if (!QFileInfo::exists("/dev/zero")) QSKIP("no /dev/zero here");
            path = "/dev/zero";
        } else {
            QString text = QString::fromUtf8(imported);
            QByteArray utf16("\xff\xfe");
            utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            QVERIFY(testutil::writeAll(path, utf16));
        }
        w->ui->Settings->setCurrentIndex(1);
        dialogs->openAnswer = path;

        testutil::ModalCatcher catcher;
        catcher.answer = QMessageBox::Yes;
        w->ui->actionLoad_settings_file->trigger();
        if (message.isEmpty()) {
            const QStringList importedNames = kind == "one preset" ? QStringList{"Xi"} : QStringList{"Xi", "Omicron"};
            const QString count = importedNames.size() == 1 ? "the 1 preset" : "the 2 presets";
            QCOMPARE(catcher.texts(), QStringList{"Replace the 3 presets with " + count + " in " + path + "?"});
            QCOMPARE(w->settingsNames, importedNames);
            QCOMPARE(names(onDisk()), importedNames);
            QCOMPARE(w->glWidget->backgroundColor, QColor(0xff, 0x80, 0x00));
            return;
        }
        QTRY_COMPARE(catcher.texts(), QStringList{message + path});
        QCOMPARE(w->settingsNames, kNames);
        QCOMPARE(items(), kNames);
        QCOMPARE(w->ui->Settings->currentIndex(), 1);
        QCOMPARE(w->messageLabel->text(), QString());
        QCOMPARE(w->glWidget->backgroundColor, QColor(0x20, 0x30, 0x40));
        QCOMPARE(w->glWidget->lineWidth, 2.0f);
        QCOMPARE(testutil::readAll(userIni()), userFixture);
    }

    // Faces naming vertex 0, a negative number or one past the last are left out without a word;
    // the mesh draws exactly as without them.
    void facesNamingMissingVertices()
    {
        const QString bad = work.filePath("bad-faces.obj");
        QVERIFY(testutil::writeAll(bad, QByteArray("f 0 1 2\nf -1 2 3\n") + kCube
                                            + "f 1 2 9\nf 7 8 4294967298\nf 1 2 0x7fffffffffffffff\n"));
        dialogs->openAnswer = work.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QImage clean;
        QVERIFY(frame(clean));

        testutil::ModalCatcher catcher;
        dialogs->openAnswer = bad;
        w->ui->actionLoad_triangulated_OBJ->trigger();
        // What is left is the closed cube, whose moments come from its shape.
        QCOMPARE(w->messageLabel->text(), "<small>object " + bad + " loaded; moments from its shape</small>");
        QImage withBadFaces;
        QVERIFY(frame(withBadFaces));
        QVERIFY(!isBackground(withBadFaces.pixelColor(withBadFaces.width() / 2, withBadFaces.height() / 2),
                              QColor(0x20, 0x30, 0x40)));
        QVERIFY(withBadFaces == clean);
        QVERIFY(testutil::settle());
        QCOMPARE(catcher.texts(), QStringList());
    }

    // Five million lines: read, compiled and drawn without a warning. The vertices are a
    // 250 × 200 grid over a rectangle, fifty times over; each face is half a grid cell.
    void meshOfFiveMillionLines()
    {
        const int n = 2500000, columns = 250, rows = 200, copies = n / (columns * rows);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.obj");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray grid;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    grid += "v " + QByteArray::number(double(x) / columns - 0.5, 'f', 4) + ' '
                            + QByteArray::number(double(y) / columns - 0.4, 'f', 4) + " 0\n";
            for (int i = 0; i < copies; ++i) QCOMPARE(f.write(grid), qint64(grid.size()));
            QByteArray faces;
            for (int i = 0; i < n; ++i) {
                const int cell = int((qint64(i) * 7919) % ((columns - 1) * (rows - 1)));
                const int k =
                    (i % copies) * columns * rows + (cell / (columns - 1)) * columns + cell % (columns - 1) + 1;
                if (i % 2)
                    faces += "f " + QByteArray::number(k) + ' ' + QByteArray::number(k + 1) + ' '
                             + QByteArray::number(k + columns) + '\n';
                else
                    faces += "f " + QByteArray::number(k + 1) + ' ' + QByteArray::number(k + columns + 1) + ' '
                             + QByteArray::number(k + columns) + '\n';
                if (faces.size() > (1 << 20)) {
                    QCOMPARE(f.write(faces), qint64(faces.size()));
                    faces.clear();
                }
            }
            QCOMPARE(f.write(faces), qint64(faces.size()));
        }
        // One triangle with its three corners in one point: a body that draws nothing.
        const QString empty = dir.filePath("point.obj");
        QVERIFY(testutil::writeAll(empty, "v 0 0 0\nf 1 1 1\n"));

        testutil::ModalCatcher catcher;
        dialogs->openAnswer = empty;
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QImage without;
        QVERIFY(frame(without));
        dialogs->openAnswer = path;
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QImage with;
        QVERIFY(frame(with));
        QCOMPARE(with.size(), without.size());
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
        // The rectangle takes some 200 × 160 pixels of the frame.
        QVERIFY2(changed > 20000, qPrintable(QString::number(changed)));
        QCOMPARE(catcher.texts(), QStringList());
    }

    // Started where its meshes are not (as an installed program may be), the window comes up
    // after the warnings and its view draws what it has: the ellipsoid, no body, no triad.
    void startsWithoutItsMeshes()
    {
        QTemporaryDir bare;
        struct Back {
            QString dir;
            ~Back() { QDir::setCurrent(dir); }
        } back{QDir::currentPath()};
        QVERIFY(QDir::setCurrent(bare.path()));
        testutil::ModalCatcher catcher;
        // What main does.
        MainWindow main;
        main.resize(775, 627);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // One box naming each missing file and where they were looked for.
        QVERIFY(testutil::settle());
        QCOMPARE(catcher.texts(), QStringList{"The program's data files were not found:\ncylinder.obj\narrow.obj3\n\n"
                                              "Looked for in:\n"
                                              + QDir::toNativeSeparators(bare.path()) + "\n"
                                              + QDir::toNativeSeparators(kvelta::installedDataDir())});
        QCOMPARE(catcher.boxes.first().title, QStringLiteral("Warning"));
        QVERIFY(main.isVisible());
        GLWidget *v = main.glWidget;
        QTRY_VERIFY(v->isVisible() && v->height() > 300);
        v->updateGL();
        const QImage img = v->grabFrameBuffer();
        const QColor background(0x20, 0x30, 0x40);
        QVERIFY(isBackground(img.pixelColor(2, 2), background));
        const QColor centre = img.pixelColor(img.width() / 2, img.height() / 2);
        QVERIFY2(!isBackground(centre, background), qPrintable(centre.name()));
        // Translucent white over the background: no green arrow, no grey body.
        QVERIFY2(qAbs(centre.green() - centre.red()) < 40, qPrintable(centre.name()));
        // It goes on running: the simulation starts and draws.
        main.ui->pushButton->click();
        QTRY_VERIFY(v->frameCount > 2);
        main.ui->pushButton->click();
    }

    // The menu shortcuts act wherever the focus is: line edits claim some control keys (Ctrl+E
    // moves to the end of the line), but not the window's shortcuts. The plot window, a window
    // of its own, answers them too.
    void menuShortcutsFromEveryField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("focus at start") << "start";
        QTest::newRow("moment spin box") << "Ix";
        QTest::newRow("sub-steps spin box") << "iterPerFrame";
        QTest::newRow("preset name") << "Settings";
        QTest::newRow("view") << "view";
        QTest::newRow("plot window") << "plot";
    }

    void menuShortcutsFromEveryField()
    {
        QFETCH(QString, field);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget *window = w;
        if (field == "plot") {
            w->actionAngular_velocity_plot->trigger();
            window = w->plotWindow;
            QVERIFY(window);
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTRY_VERIFY(QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()));
        } else if (field == "view") {
            QTest::mouseClick(w->glWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            QTRY_VERIFY(w->glWidget->hasFocus());
        } else if (field != "start") {
            QWidget *target = field == "Ix"             ? static_cast<QWidget *>(w->ui->Ix)
                              : field == "iterPerFrame" ? static_cast<QWidget *>(w->ui->iterPerFrame)
                                                        : static_cast<QWidget *>(w->ui->Settings);
            target->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(target->hasFocus());
        }
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY(window->isAncestorOf(focused));
        const QString textBefore = w->ui->Settings->currentText();
        const double ixBefore = w->ui->Ix->value();

        dialogs->accept = false;
        QTest::keyClick(focused, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(dialogs->asked, QStringList{"Export options | Width in pixels:"});
        dialogs->openAnswer = QString();
        QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs->asked.size(), 2);
        QVERIFY(dialogs->asked.last().startsWith("Open triangulated OBJ | "));
        // The field itself did not take the keys.
        QCOMPARE(w->ui->Settings->currentText(), textBefore);
        QCOMPARE(w->ui->Ix->value(), ixBefore);
        // And Ctrl+Q ends the program from there.
        QTest::keyClick(focused, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w->isVisible());
    }

    // Closing the main window ends the event loop with 0, whatever about windows are open.
    void closingTheWindowEndsTheProgram()
    {
        w->ui->action_Info->trigger();
        w->ui->action_Info->trigger();
        QList<about *> opened;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<about *>(t))
                if (a->isVisible()) opened << a;
        QCOMPARE(opened.size(), 2);
        w->ui->pushButton->click(); // running: both timers fire

        bool gaveUp = false;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [&gaveUp] {
            gaveUp = true;
            qApp->exit(1);
        });
        giveUp.start(20000);
        QTimer::singleShot(0, w, [this] { w->ui->actionE_xit->trigger(); });
        const int rc = qApp->exec();
        QVERIFY2(!gaveUp, "the event loop went on after the main window was closed");
        QCOMPARE(rc, 0);
        QVERIFY(!w->isVisible());
        for (QWidget *t : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<about *>(t) || !t->isVisible(), "an about window is still open");
    }

    // Files that may be written, in a folder that takes no new files: the atomic save has no
    // room for its temporary file and writes the file in place.
    void savingIntoAFolderThatTakesNoNewFiles_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("settings") << "settings";
        QTest::newRow("traces") << "lines";
        QTest::newRow("image") << "image";
        QTest::newRow("plot data") << "csv";
    }

    void savingIntoAFolderThatTakesNoNewFiles()
    {
        QFETCH(QString, what);
        QTemporaryDir exports;
        const QString folder = what == "settings" ? kveltaDir() : exports.path();
        const QString path = what == "settings" ? userIni()
                                                : exports.filePath(what == "lines" ? "traces.obj"
                                                                   : what == "csv" ? "motion.csv"
                                                                                   : "view.png");
        if (what != "settings") QVERIFY(testutil::writeAll(path, "old"));
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
#ifndef Q_OS_UNIX
        QSKIP("folder permissions are tried on Unix only");
#else
        immutable = folder;
        if (!refuseNewFiles(folder)) QSKIP("cannot make a folder refuse new files here");
        if (what == "settings") {
            // The program leaves a file alone whose mode has no write bit; it must see the mode.
            Unprivileged as;
            if (QFileInfo(path).permissions() == 0) QSKIP("an ordinary user cannot see the file's mode here");
        }

        testutil::ModalCatcher catcher;
        dialogs->saveAnswer = path;
        dialogs->intAnswer = 48;
        dialogs->colorAnswer = QColor(0xff, 0x80, 0x00);
        w->ui->Draw->setChecked(true);
        w->glWidget->updateGL();
        {
            // Only the writing is done as the unprivileged user: the image is rendered (and the
            // meshes read again) before the file dialog.
            std::optional<Unprivileged> as;
            dialogs->whenAnswered = [&as] { as.emplace(); };
            if (what == "settings")
                w->ui->actionBackground_color->trigger();
            else
                triggerExport(what);
            dialogs->whenAnswered = nullptr;
            QVERIFY(as && as->ok);
        }

        QCOMPARE(catcher.texts().join("|"), QString());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        const QByteArray written = testutil::readAll(path);
        if (what == "settings")
            QVERIFY(written.startsWith("Color=ff8000\n"));
        else if (what == "lines")
            QVERIFY(written.startsWith("#kvelta export:"));
        else if (what == "csv")
            QVERIFY(written.startsWith("time,"));
        else
            QCOMPARE(QImage::fromData(written, "PNG").size(), QSize(48, 48));
#endif
    }

    // A name that gains an extension is asked about when a file of the full name exists; the
    // name as typed was the dialog's to ask about.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::newRow("image, replace") << "image"
                                        << "pic" << true << true;
        QTest::newRow("image, keep") << "image"
                                     << "pic" << false << true;
        QTest::newRow("image, full name typed") << "image"
                                                << "pic.png" << false << false;
        QTest::newRow("traces, replace") << "lines"
                                         << "pic" << true << true;
        QTest::newRow("traces, keep") << "lines"
                                      << "pic" << false << true;
        QTest::newRow("traces, full name typed") << "lines"
                                                 << "pic.obj" << false << false;
        QTest::newRow("plot data, replace") << "csv"
                                            << "pic" << true << true;
        QTest::newRow("plot data, keep") << "csv"
                                         << "pic" << false << true;
        QTest::newRow("plot data, full name typed") << "csv"
                                                    << "pic.csv" << false << false;
    }

    void exportAsksBeforeReplacing()
    {
        QFETCH(QString, what);
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QTemporaryDir exports;
        const QString full = exports.filePath(what == "image" ? "pic.png" : what == "csv" ? "pic.csv" : "pic.obj");
        QVERIFY(testutil::writeAll(full, "old"));
        dialogs->saveAnswer = exports.filePath(typed);
        dialogs->intAnswer = 40;
        w->ui->Draw->setChecked(true);
        w->glWidget->updateGL();

        testutil::ModalCatcher catcher;
        catcher.answer = yes ? QMessageBox::Yes : QMessageBox::No;
        triggerExport(what);
        if (asked) {
            QCOMPARE(catcher.texts(), QStringList{full + " already exists.\nDo you want to replace it?"});
            QCOMPARE(catcher.boxes.first().title, QStringLiteral("Replace file"));
        } else {
            QCOMPARE(catcher.texts(), QStringList());
        }
        const QByteArray now = testutil::readAll(full);
        if (asked && !yes)
            QCOMPARE(now, QByteArray("old"));
        else if (what == "image")
            QCOMPARE(QImage::fromData(now, "PNG").size(), QSize(40, 40));
        else if (what == "csv")
            QVERIFY(now.startsWith("time,"));
        else
            QVERIFY(now.startsWith("#kvelta export:"));
        QCOMPARE(QDir(exports.path()).entryList(QDir::Files), QStringList{QFileInfo(full).fileName()});
    }

    // Devices and named pipes chosen as mesh, texture or settings: refused before they are
    // opened, with a warning naming them; the view, the presets and the file stay. So are
    // meshes that cannot be read or hold no triangle: no body to show.
    void specialFilesAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("mesh /dev/zero") << "mesh"
                                        << "/dev/zero"
                                        << "Can't open ";
        QTest::newRow("mesh /dev/urandom") << "mesh"
                                           << "/dev/urandom"
                                           << "Can't open ";
        QTest::newRow("mesh pipe") << "mesh"
                                   << "pipe"
                                   << "Can't open ";
        QTest::newRow("texture /dev/zero") << "texture"
                                           << "/dev/zero"
                                           << "Can't open ";
        QTest::newRow("texture pipe") << "texture"
                                      << "pipe"
                                      << "Can't open ";
        QTest::newRow("settings pipe") << "settings"
                                       << "pipe"
                                       << "Not a settings file: ";
        QTest::newRow("mesh missing") << "mesh"
                                      << "missing"
                                      << "Can't open ";
        QTest::newRow("mesh, zero bytes") << "mesh"
                                          << "empty"
                                          << "No triangles in ";
        QTest::newRow("mesh of random bytes") << "mesh"
                                              << "random"
                                              << "No triangles in ";
        QTest::newRow("mesh with vertices only") << "mesh"
                                                 << "vertices"
                                                 << "No triangles in ";
    }

    void specialFilesAreRefused()
    {
#ifndef Q_OS_UNIX
        QSKIP("devices and named pipes are a Unix matter");
#else
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = file;
        if (file == "pipe") {
            path = dir.filePath("pipe");
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (file == "missing") {
            path = dir.filePath("missing.obj");
        } else if (file == "empty" || file == "random" || file == "vertices") {
            path = dir.filePath(file + ".obj");
            QByteArray bytes;
            if (file == "random") {
                QRandomGenerator gen(11);
                for (int i = 0; i < 4096; ++i) bytes += char(gen.bounded(256));
            } else if (file == "vertices") {
                bytes = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
            }
            QVERIFY(testutil::writeAll(path, bytes));
        }
        if (!QFileInfo::exists(path) && file != "missing") QSKIP(qPrintable(path + " is not here"));
        GLWidget *view = w->glWidget;
        const QByteArray objectBefore = w->objectFile;
        dialogs->openAnswer = path;
        testutil::ModalCatcher catcher;
        if (command == "mesh")
            w->ui->actionLoad_triangulated_OBJ->trigger();
        else if (command == "texture")
            w->ui->actionLoad_texture->trigger();
        else
            w->ui->actionLoad_settings_file->trigger();
        QCOMPARE(catcher.texts(), QStringList{message + path});
        QCOMPARE(w->glWidget, view);
        QCOMPARE(w->objectFile, objectBefore);
        QCOMPARE(w->textureFile, QString());
        QCOMPARE(w->messageLabel->text(), QString());
        QCOMPARE(w->settingsNames, kNames);
        QCOMPARE(testutil::readAll(userIni()), userFixture);
        QImage f;
        QVERIFY(frame(f));
        QVERIFY(!isBackground(f.pixelColor(f.width() / 2, f.height() / 2), QColor(0x20, 0x30, 0x40)));
#endif
    }

    // A texture that does not read as a picture: the warning names it and the view stays.
    void textureThatIsNoImage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("PNG signature and no picture") << QByteArray("\x89PNG\r\n\x1a\n this is no picture", 27);
        QTest::newRow("text") << QByteArray("just words\n");
        QTest::newRow("empty file") << QByteArray("");
    }

    void textureThatIsNoImage()
    {
        QFETCH(QByteArray, content);
        const QString path = work.filePath("not-a-picture.png");
        QVERIFY(testutil::writeAll(path, content));
        GLWidget *view = w->glWidget;
        testutil::ModalCatcher catcher;
        dialogs->openAnswer = path;
        w->ui->actionLoad_texture->trigger();
        QCOMPARE(catcher.texts(), QStringList{"Not an image: " + path});
        QCOMPARE(catcher.boxes.first().title, QStringLiteral("Warning"));
        QCOMPARE(w->glWidget, view);
        QCOMPARE(w->textureFile, QString());
        QCOMPARE(w->objectFile, QByteArray("cylinder.obj"));
        QCOMPARE(w->messageLabel->text(), QString());
        // The cylinder is still drawn.
        QImage f;
        QVERIFY(frame(f));
        QVERIFY(!isBackground(f.pixelColor(f.width() / 2, f.height() / 2), QColor(0x20, 0x30, 0x40)));
    }

    // Exports that cannot be written: a warning naming the file, and no file left behind.
    void exportFaults_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message"); // %1: the path written to
        QTest::newRow("traces into a removed folder") << "lines" << 0 << "Can't write to %1";
        QTest::newRow("image into a removed folder") << "image" << 64 << "Can't write to %1";
        QTest::newRow("image too large to render")
            << "image" << 20000
            << "Can't render an image of 20000 × 20000 pixels: not enough memory or beyond the graphics "
               "driver's limits.";
    }

    void exportFaults()
    {
        QFETCH(QString, what);
        QFETCH(int, width);
        QFETCH(QString, message);
        QString folder;
        {
            QTemporaryDir gone;
            folder = gone.path();
        }
        QVERIFY(!QFileInfo::exists(folder));
        dialogs->saveAnswer = folder + "/export";
        dialogs->intAnswer = width;
        w->ui->Draw->setChecked(true);
        w->ui->xb->setChecked(true);
        w->glWidget->updateGL();

        testutil::ModalCatcher catcher;
        if (what == "lines")
            w->ui->actionExport_lines_as_OBJ->trigger();
        else
            w->ui->actionExport_as_image->trigger();
        const QString written = folder + (what == "lines" ? "/export.obj" : "/export.png");
        QTRY_COMPARE(catcher.texts(), QStringList{message.contains("%1") ? message.arg(written) : message});
        QVERIFY(!QFileInfo::exists(folder));
        // The view goes on drawing.
        QImage f;
        QVERIFY(frame(f));
        QVERIFY(!isBackground(f.pixelColor(f.width() / 2, f.height() / 2), QColor(0x20, 0x30, 0x40)));
    }

    // Appearance chosen while the motion stands still: the view shows it at once, without a
    // click into it. Read from the screen, as the user sees it.
    void appearanceShownAtOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("background colour") << "color";
        QTest::newRow("line width") << "width";
    }

    void appearanceShownAtOnce()
    {
        QFETCH(QString, what);
        GLWidget *v = w->glWidget;
        QTRY_VERIFY(v->isVisible() && v->height() > 300);
        // A trace for the line width to widen: some ticks with the lines on, then stillness.
        w->ui->Draw->setChecked(true);
        for (int i = 0; i < 40; ++i) QVERIFY(QMetaObject::invokeMethod(v, "rotate"));
        auto shown = [v] {
            const QPoint at = v->mapToGlobal(QPoint(0, 0));
            return v->screen()
                ->grabWindow(0, at.x(), at.y(), v->width(), v->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // The screen has settled once it shows the frame the view painted last.
        QImage before;
        QVERIFY(QTest::qWaitFor([&] {
            before = shown();
            return before == v->grabFrameBuffer();
        }));

        testutil::ModalCatcher catcher;
        if (what == "color") {
            dialogs->colorAnswer = QColor(0xff, 0x80, 0x00);
            w->ui->actionBackground_color->trigger();
        } else {
            dialogs->doubleAnswer = 6;
            w->ui->actionLine_width->trigger();
        }
        QTRY_VERIFY(shown() != before);
        if (what == "color") QTRY_VERIFY(isBackground(shown().pixelColor(2, 2), QColor(0xff, 0x80, 0x00)));
        QCOMPARE(catcher.texts(), QStringList());
    }

    // Explicit Euler blows up for absurd steps (Speed 9999, one sub-step a tick): the motion
    // stops and the status bar says why, instead of a frozen body and no word.
    void unstableIntegrationStops()
    {
        w->ui->speed->setValue(9999);
        w->ui->iterPerFrame->setValue(1);
        GLWidget *v = w->glWidget;
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(v->timer->isActive());
        QTRY_VERIFY(!v->timer->isActive());
        QCOMPARE(
            w->messageLabel->text(),
            QStringLiteral("<small>The integration became unstable: lower Speed or raise Iterations/frame</small>"));
        QVERIFY(!w->statusTimer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
        QVERIFY(std::isfinite(v->omegaX) && std::isfinite(v->omegaY) && std::isfinite(v->omegaZ));
        for (double m : v->bodyMatrix) QVERIFY(std::isfinite(m));

        // Sane values run again, and the message goes.
        w->ui->speed->setValue(1);
        w->ui->iterPerFrame->setValue(100);
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(v->timer->isActive());
        QCOMPARE(w->messageLabel->text(), QString());
        const int frames = v->frameCount;
        QTRY_VERIFY(v->frameCount > frames + 3);
        QVERIFY(v->timer->isActive());
    }

    // Moments that no rigid body has (one larger than the other two together) are taken as
    // ever, with a note in the status bar; a body at the limit (a flat plate) has none.
    void impossibleMoments_data()
    {
        QTest::addColumn<double>("ix");
        QTest::addColumn<double>("iy");
        QTest::addColumn<double>("iz");
        QTest::addColumn<QString>("failing"); // the inequality the note names; empty: no note
        QTest::newRow("1 2 3, a flat plate") << 1.0 << 2.0 << 3.0 << QString();
        QTest::newRow("1 2 2.5") << 1.0 << 2.0 << 2.5 << QString();
        QTest::newRow("0.3 0.6 0.9, sum rounded below") << 0.3 << 0.6 << 0.9 << QString();
        QTest::newRow("0 1 1, a thin rod") << 0.0 << 1.0 << 1.0 << QString();
        QTest::newRow("1 1 3") << 1.0 << 1.0 << 3.0 << "Iz = 3 is more than Ix + Iy = 2";
        QTest::newRow("5 1 1") << 5.0 << 1.0 << 1.0 << "Ix = 5 is more than Iy + Iz = 2";
        QTest::newRow("0 1 2") << 0.0 << 1.0 << 2.0 << "Iz = 2 is more than Ix + Iy = 1";
        QTest::newRow("1 3.5 1.25") << 1.0 << 3.5 << 1.25 << "Iy = 3.5 is more than Ix + Iz = 2.25";
    }

    void impossibleMoments()
    {
        QFETCH(double, ix);
        QFETCH(double, iy);
        QFETCH(double, iz);
        QFETCH(QString, failing);
        const bool noted = !failing.isEmpty();
        const QString prefix = "<small>No real body has these moments of inertia: ";
        const QString note = prefix + failing + ".</small>";
        // From a body that has the note, so that a mended one must take it away again.
        w->ui->Iz->setValue(9);
        QVERIFY2(w->messageLabel->text().startsWith(prefix + "Iz = 9 is more than Ix + Iy = "),
                 qPrintable(w->messageLabel->text()));
        w->ui->Ix->setValue(ix);
        w->ui->Iy->setValue(iy);
        w->ui->Iz->setValue(iz);
        QCOMPARE(w->messageLabel->text(), noted ? note : QString());
        // Taken as they are, and the body runs with them.
        GLWidget *v = w->glWidget;
        QCOMPARE(v->Ix, ix);
        QCOMPARE(v->Iy, iy);
        QCOMPARE(v->Iz, iz);
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(v->timer->isActive());
        QCOMPARE(w->messageLabel->text(), noted ? note : QString());
        QTRY_VERIFY(v->frameCount > 3);
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QCOMPARE(w->messageLabel->text(), noted ? note : QString());
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
