// Hostile input and failing surroundings, run against a real main window: what the user is told,
// and that the presets, the settings file and the view survive.
#include <QtTest>

#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>

#include <cmath>

#include "glwidget.h"
#include "mainwindow.h"
#include "settingsfile.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

namespace {

// Answers the window's dialogs with prepared values.
using testutil::ScriptedDialogs;
using testutil::isBackground;
using testutil::kCube;

// The order counts: the checks compare these as lists with the combo box, the window's own names
// and the names read back from disk.
const QStringList kNames = {"Alpha", "Beta", "Gamma"};

// Builds a presets file as text. Ix and Wy take the 1-based position of the name, so the second
// preset has Ix=2 and Wy=2 and no two presets are alike. The colour is six hex digits without a
// number sign: "203040" is what the checks expect back as QColor(0x20, 0x30, 0x40).
QByteArray presetsText(const QStringList &names, const char *color)
{
    QByteArray s = QByteArray("Color=") + color + "\nLineWidth=2\n\n";
    int i = 1;
    for (const QString &n : names) {
        s += "[" + n.toUtf8() + "]\nIx=" + QByteArray::number(i) + "\nIy=2\nIz=3\nWx=0.1\nWy="
             + QByteArray::number(i) + "\nWz=0.1\nSpeed=1\niterPerFrame=100\n\n";
        ++i;
    }
    return s;
}

// Fills the file system holding dir until a write fails.
bool fillUp(const QString &dir)
{
    // Unbuffered, so that a full disk shows as a short or failed write inside the loop and not
    // later, when the file is closed.
    QFile filler(dir + "/filler");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray chunk(1024, 'x');
    // At most 2^20 chunks of 1 KiB, that is 1 GiB: on a file system larger than that the function
    // gives up and returns false. The filler file stays behind on purpose, as it is the obstacle.
    for (int i = 0; i < 1 << 20; ++i)
        if (filler.write(chunk) != chunk.size()) return true;
    return false;
}

// Folds every kind of failure into CrashExit: a program that can't be started, one that takes over
// 20 s, a crash and a non-zero exit code. NormalExit therefore means success here. The text in err
// is overwritten on success too.
QProcess::ExitStatus run(const QString &program, const QStringList &args, QString *err)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        *err = program + " did not finish";
        return QProcess::CrashExit;
    }
    *err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QProcess::NormalExit
                                                                         : QProcess::CrashExit;
}

} // namespace

// Each test drives a real window through its menu actions. ScriptedDialogs supplies the answers a
// user would give, a ModalCatcher records and closes the warnings, and the results are then
// compared in three places: the window's state, the drawn frame and user.ini on disk. A fresh
// window and a fresh settings folder per data row keep one obstacle from reaching the next test.
class TestFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    // Handed to the window by init and kept here so that a test can set the next answer before it
    // triggers an action.
    ScriptedDialogs *dialogs = nullptr;
    QString mounted; // a tmpfs the current test put over the settings folder
    // The exact bytes init writes to user.ini. Comparing the file with them byte for byte shows
    // that it was not even rewritten with equal content.
    QByteArray userFixture;

    QString kveltaDir() const { return home.path() + "/.kvelta"; }
    QString userIni() const { return kveltaDir() + "/user.ini"; }
    QStringList items() const
    {
        QStringList l;
        for (int i = 0; i < w->ui->Settings->count(); ++i) l << w->ui->Settings->itemText(i);
        return l;
    }
    // Reads the file with the program's own parser, for the tests where a save succeeded and the
    // content matters, not the layout of the text.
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
        // A view that is not laid out yet has no useful size; waiting for more than 300 pixels of
        // height keeps the centre pixel and the frame comparisons meaningful.
        if (!testutil::waitFor([v] { return v->isVisible() && v->height() > 300; })) return false;
        // Stays off for the rest of the test, so two frames taken through this function are drawn
        // with the same setting and can be compared pixel by pixel.
        v->drawEllipsoid = false;
        v->updateGL();
        image = v->grabFrameBuffer();
        return true;
    }

    void removeSettingsFolder()
    {
        // A test may have left user.ini read-only. The result is ignored, since the file may
        // equally be missing or be a folder by now.
        QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::WriteOwner);
        // One obstacle puts a plain file where the folder belongs, so both forms must be handled.
        // When neither exists the removal fails quietly, which lets init call this first.
        if (QFileInfo(kveltaDir()).isDir()) QDir(kveltaDir()).removeRecursively();
        else QFile::remove(kveltaDir());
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
        // The presets must be on disk before the window is constructed, because nothing later in
        // init loads them; the comparison of items() at the end confirms that they were read.
        removeSettingsFolder();
        QVERIFY(QDir().mkpath(kveltaDir()));
        QVERIFY(testutil::writeAll(userIni(), userFixture));
        w = new MainWindow;
        dialogs = new ScriptedDialogs;
        w->setDialogs(dialogs);
        w->resize(775, 627);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(items(), kNames);
    }

    // Qt Test runs this after a failed or skipped test as well, so obstacles are cleared here and
    // not at the end of the test that made them.
    void cleanup()
    {
        delete w;
        w = nullptr;
        // Unmount before removing the folder: a mount point can't be deleted, and the folder that
        // init made is still underneath.
        if (!mounted.isEmpty()) {
            QString err;
            if (run("umount", {mounted}, &err) != QProcess::NormalExit) qWarning("umount: %s", qPrintable(err));
            mounted.clear();
        }
        removeSettingsFolder();
    }

    // A save that cannot happen: the change stays in the window, the file on disk stays whole,
    // and once the obstacle is gone the next save writes everything.
    void settingsCannotBeWritten_data()
    {
        // The strings in this column select the branch in the test; the row names are for the
        // report only.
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
            // With a folder of the same name in its place, user.ini can't be opened or replaced as
            // a file.
            QVERIFY(QFile::remove(userIni()));
            QVERIFY(QDir().mkpath(userIni()));
        } else if (obstacle == "read-only") {
            QVERIFY(QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else {
            QString err;
            // Mounting hides the folder's previous content, so the fixture has to be written
            // again, and before the filler takes the remaining space. With 64 KiB in total,
            // filling takes at most 64 chunks.
            if (run("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", kveltaDir()}, &err) != QProcess::NormalExit)
                QSKIP(qPrintable("cannot mount a small tmpfs to fill (needs root): " + err));
            // Set only once the mount has succeeded, so that cleanup never tries to unmount a
            // plain folder.
            mounted = kveltaDir();
            QVERIFY(testutil::writeAll(userIni(), userFixture));
            QVERIFY(fillUp(kveltaDir()));
        }
        // Taken after the obstacle is in place, so it includes the filler on the full disk. The
        // same listing after the failed save would show a leftover temporary file.
        const QStringList before = QDir(kveltaDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // Must exist before the action is triggered: a modal box can block the call, and then the
        // catcher's timer, running in the box's own event loop, is what closes it.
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
            if (obstacle == "folder") QVERIFY(QFileInfo(userIni()).isDir());
            else QCOMPARE(testutil::readAll(userIni()), userFixture);
        }

        // The obstacle goes; the next save writes the colour from before with the rest.
        if (obstacle == "kvelta file") QVERIFY(QFile::remove(kveltaDir()));
        else if (obstacle == "folder") QVERIFY(QDir(userIni()).removeRecursively());
        else if (obstacle == "read-only") QVERIFY(QFile::setPermissions(userIni(), QFile::ReadOwner | QFile::WriteOwner));
        else QVERIFY(QFile::remove(kveltaDir() + "/filler"));
        // A different setting is changed this time. Finding the orange colour in the file
        // afterwards shows that the save writes the window's whole state, including the change
        // that could not be saved before.
        dialogs->doubleAnswer = 3;
        w->ui->actionLine_width->trigger();
        // Still the one box from the failed save: this save raised no warning.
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
        QTest::newRow("a folder") << "folder" << "Can't open ";
        QTest::newRow("random bytes with NULs") << "binary" << "Not a settings file: ";
        QTest::newRow("presets with one NUL byte") << "one NUL" << "Not a settings file: ";
        QTest::newRow("100 MB of presets") << "huge" << "Not a settings file: ";
        // This device never reaches an end, so an import that read up to the end of the file would
        // not return.
        QTest::newRow("/dev/zero") << "zero" << "Not a settings file: ";
        // NULs are normal in UTF-16: with a byte-order mark the file is read as text.
        QTest::newRow("UTF-16 presets with byte-order mark") << "utf16" << "";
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
            // About a quarter of the bytes are left as NUL, and the rest are random and may be NUL
            // as well. The fixed seed gives the same file on each run.
            QByteArray bytes(64 * 1024, '\0');
            QRandomGenerator gen(7);
            for (char &b : bytes)
                if (gen.bounded(4)) b = char(gen.bounded(256));
            QVERIFY(bytes.contains('\0'));
            QVERIFY(testutil::writeAll(path, bytes));
        } else if (kind == "one NUL") {
            // The NUL sits between two complete copies, so the beginning of the file looks like a
            // good presets file.
            QVERIFY(testutil::writeAll(path, imported + QByteArray(1, '\0') + imported));
        } else if (kind == "huge") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The block is grown to at least 1 MiB of plain preset text and written 100 times. It
            // holds no NUL, so the refusal can't be due to one.
            QByteArray block;
            while (block.size() < 1024 * 1024) block += imported;
            for (int i = 0; i < 100; ++i) QCOMPARE(f.write(block), qint64(block.size()));
        } else if (kind == "zero") {
            if (!QFileInfo::exists("/dev/zero")) QSKIP("no /dev/zero here");
            path = "/dev/zero";
        } else {
            QString text = QString::fromUtf8(imported);
            // The bytes ff fe mark little-endian UTF-16. utf16() yields units in the machine's own
            // order, so the two agree on a little-endian machine. Each unit is two bytes, hence
            // the doubled length.
            QByteArray utf16("\xff\xfe");
            utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            QVERIFY(testutil::writeAll(path, utf16));
        }
        // Selects the second preset, not the first, so that a refused import which reset the list
        // would be noticed.
        w->ui->Settings->setCurrentIndex(1);
        dialogs->openAnswer = path;

        testutil::ModalCatcher catcher;
        w->ui->actionLoad_settings_file->trigger();
        if (message.isEmpty()) {
            // A successful import replaces the presets instead of adding to them, and reaches the
            // window, the view and the per-user file alike.
            QCOMPARE(catcher.texts(), QStringList());
            QCOMPARE(w->settingsNames, (QStringList{"Xi", "Omicron"}));
            QCOMPARE(names(onDisk()), (QStringList{"Xi", "Omicron"}));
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
        // Bad faces stand both before and after the cube's own lines. 4294967298 is 2^32 + 2: cut
        // to 32 bits it would become 2, an existing vertex, and an extra triangle would be drawn.
        QVERIFY(testutil::writeAll(bad, QByteArray("f 0 1 2\nf -1 2 3\n") + kCube
                                             + "f 1 2 9\nf 7 8 4294967298\nf 1 2 0x7fffffffffffffff\n"));
        // The plain cube is loaded first, in the same window, to give the reference frame.
        dialogs->openAnswer = work.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QImage clean;
        QVERIFY(frame(clean));

        testutil::ModalCatcher catcher;
        dialogs->openAnswer = bad;
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(w->messageLabel->text(), "<small>object " + bad + " loaded</small>");
        QImage withBadFaces;
        QVERIFY(frame(withBadFaces));
        // Without this, two frames showing nothing but background would also count as equal.
        QVERIFY(!isBackground(withBadFaces.pixelColor(withBadFaces.width() / 2, withBadFaces.height() / 2),
                              QColor(0x20, 0x30, 0x40)));
        QVERIFY(withBadFaces == clean);
        // Four polling intervals of the catcher, so that a warning shown late is still recorded.
        QTest::qWait(200);
        QCOMPARE(catcher.texts(), QStringList());
    }

    // Five million lines: read, compiled and drawn without a warning. The vertices are a
    // 250 × 200 grid over a rectangle, fifty times over; each face is half a grid cell.
    void meshOfFiveMillionLines()
    {
        // copies is 2500000 / (250 · 200) = 50. The file gets n vertex lines and n face lines,
        // which makes the five million.
        const int n = 2500000, columns = 250, rows = 200, copies = n / (columns * rows);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.obj");
        {
            // The inner scope closes the file, and so flushes it, before the window reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray grid;
            // Both coordinates are divided by columns, which keeps the cells square: x runs from
            // -0.5 to 0.496 and y from -0.4 to 0.396.
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    grid += "v " + QByteArray::number(double(x) / columns - 0.5, 'f', 4) + ' '
                            + QByteArray::number(double(y) / columns - 0.4, 'f', 4) + " 0\n";
            for (int i = 0; i < copies; ++i) QCOMPARE(f.write(grid), qint64(grid.size()));
            QByteArray faces;
            for (int i = 0; i < n; ++i) {
                // There are 249 · 199 = 49551 cells. 7919 shares no factor with that, so the steps
                // visit every cell before repeating, in scattered order. The product reaches about
                // 2 · 10^10, too much for an int.
                const int cell = int((qint64(i) * 7919) % ((columns - 1) * (rows - 1)));
                // The 1-based number of the cell's first corner: copy, then row, then column. For
                // i = 1 the cell is 7919, in row 31 and column 200, of copy 1: 50000 + 7750 + 200
                // + 1 = 57951.
                const int k = (i % copies) * columns * rows + (cell / (columns - 1)) * columns
                              + cell % (columns - 1) + 1;
                // Odd i gives the half at the first corner, even i the opposite half, both with
                // the same winding. As the number of cells is odd, a cell changes halves from one
                // visit to the next, so the rectangle gets filled.
                if (i % 2)
                    faces += "f " + QByteArray::number(k) + ' ' + QByteArray::number(k + 1) + ' '
                             + QByteArray::number(k + columns) + '\n';
                else
                    faces += "f " + QByteArray::number(k + 1) + ' ' + QByteArray::number(k + columns + 1) + ' '
                             + QByteArray::number(k + columns) + '\n';
                // Written out in pieces of about 1 MiB to keep the text in memory small; the write
                // after the loop takes the remainder.
                if (faces.size() > (1 << 20)) {
                    QCOMPARE(f.write(faces), qint64(faces.size()));
                    faces.clear();
                }
            }
            QCOMPARE(f.write(faces), qint64(faces.size()));
        }
        // An object without vertices gives the reference frame: what differs from it afterwards
        // was drawn by the big mesh.
        const QString empty = dir.filePath("empty.obj");
        QVERIFY(testutil::writeAll(empty, "# nothing\n"));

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
            for (int x = 0; x < with.width(); ++x)
                changed += with.pixel(x, y) != without.pixel(x, y);
        // The rectangle takes some 200 × 160 pixels of the frame.
        QVERIFY2(changed > 20000, qPrintable(QString::number(changed)));
        QCOMPARE(catcher.texts(), QStringList());
    }

    // A texture file that is no picture: a plain white sphere, no warning.
    void textureThatIsNoImage()
    {
        const QString path = work.filePath("not-a-picture.png");
        // The eight bytes of the PNG signature followed by plain text: it looks like a PNG at the
        // start but can't be decoded. The length, 8 + 19 = 27, is given explicitly.
        QVERIFY(testutil::writeAll(path, QByteArray("\x89PNG\r\n\x1a\n this is no picture", 27)));
        testutil::ModalCatcher catcher;
        dialogs->openAnswer = path;
        w->ui->actionLoad_texture->trigger();
        QCOMPARE(w->textureFile, path);
        QCOMPARE(w->messageLabel->text(), "<small>texture " + path + " loaded</small>");
        QImage f;
        QVERIFY(frame(f));
        const QColor c = f.pixelColor(f.width() / 2, f.height() / 2);
        // Bright and grey to within two levels. The background can't pass for it: its red is only
        // 32 and its channels lie 16 apart.
        QVERIFY2(c.red() > 100 && qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2,
                 qPrintable(c.name()));
        QTest::qWait(200);
        QCOMPARE(catcher.texts(), QStringList());
    }

    // Exports that cannot be written: a warning naming the file, and no file left behind.
    void exportFaults_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message"); // %1: the path written to
        QTest::newRow("traces into a removed folder") << "lines" << 0 << "Can't write to %1";
        QTest::newRow("image into a removed folder") << "image" << 64 << "Can't write to %1";
        // This row writes into the removed folder as well, yet expects the message about the size,
        // so rendering has to fail before the path matters. At four bytes a pixel the image would
        // take 1.6 GB.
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
            // The temporary folder is deleted at the end of this scope, which leaves a path that
            // was valid a moment ago and no longer exists.
            QTemporaryDir gone;
            folder = gone.path();
        }
        QVERIFY(!QFileInfo::exists(folder));
        // Given without an extension: the expected path below shows that the program adds .obj or
        // .png itself.
        dialogs->saveAnswer = folder + "/export";
        dialogs->intAnswer = width;
        w->ui->Draw->setChecked(true);
        w->ui->xb->setChecked(true);
        w->glWidget->updateGL();

        testutil::ModalCatcher catcher;
        if (what == "lines") w->ui->actionExport_lines_as_OBJ->trigger();
        else w->ui->actionExport_as_image->trigger();
        const QString written = folder + (what == "lines" ? "/export.obj" : "/export.png");
        // arg() is applied only where the message has a %1, as Qt prints a warning when there is
        // no place marker to fill.
        QTRY_COMPARE(catcher.texts(), QStringList{message.contains("%1") ? message.arg(written) : message});
        // The folder must not have been created again either, which also rules out a partly
        // written file.
        QVERIFY(!QFileInfo::exists(folder));
        // The view goes on drawing.
        QImage f;
        QVERIFY(frame(f));
        QVERIFY(!isBackground(f.pixelColor(f.width() / 2, f.height() / 2), QColor(0x20, 0x30, 0x40)));
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
