// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: --help and --version print and end, an unknown option or a stray argument
// is an error with the usage, without a display as with one. Parsed directly, and once through the real
// program.
#include <QtTest>

#include <QProcess>

#include "commandline.h"
#include "kvelta_version.h"
#include "recordings.h"

// Checks the command line at two levels: the parsing functions are called directly with lists of
// arguments, and the built executable is started as a child process whose exit code and two output
// streams are compared. Qt Test runs parse(), program() and toolkitOptions() once per row of the
// slot with the same name plus "_data", so a new case is usually one more row. tosses() has no
// table: it makes recordings whose true motion is known and holds the printed CSV against it. The
// tests share no members, and those that start the program work in their own temporary directory.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // --tosses as a process: its CSV parsed, its exit codes.
    void tosses();

    void parse_data()
    {
        // The columns come before the first row, and each row streams its values in this order
        // with these types. parse() fetches them by the names given here.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("run");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // expected in standard output
        QTest::addColumn<QString>("err"); // expected in standard error

        // The macro is a string literal, joined to its neighbours at compile time.
        const QString version = QStringLiteral("kvelta " KVELTA_VERSION "\n");
        QTest::newRow("no arguments") << QStringList() << true << 0 << ""
                                      << "";
        // Exit code 2 stands for wrong use, while 0 with run false means that the text asked for
        // was printed and there is nothing more to do.
        QTest::newRow("a stray argument") << QStringList{"extra"} << false << 2 << ""
                                          << "Unexpected argument 'extra'";
        QTest::newRow("a stray argument after an option") << QStringList{"-v", "mesh.obj"} << false << 2 << ""
                                                          << "Unexpected argument 'mesh.obj'";
        QTest::newRow("--version") << QStringList{"--version"} << false << 0 << version << "";
        QTest::newRow("-v") << QStringList{"-v"} << false << 0 << version << "";
        QTest::newRow("--help") << QStringList{"--help"} << false << 0 << "--version"
                                << "";
        QTest::newRow("-h wins over -v") << QStringList{"-h", "-v"} << false << 0 << "Usage:"
                                         << "";
        QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << false << 2 << ""
                                             << "Unknown option 'frobnicate'";
        // A valid --version does not rescue the line: the error decides the exit code and the
        // version must not be printed, as the empty out demands.
        QTest::newRow("unknown option with --version") << QStringList{"--version", "--x"} << false << 2 << ""
                                                       << "Unknown option 'x'";
        // Only the option's name is looked for, so the row leaves the wording of the message open.
        QTest::newRow("value given to a flag") << QStringList{"--version=3"} << false << 2 << ""
                                               << "version";
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, run);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The rows hold what a user types. The parser expects the program's name first, as in
        // argv, so {"-v"} becomes {"kvelta", "-v"}.
        args.prepend(QStringLiteral("kvelta"));

        const kvelta::CommandLine c = kvelta::parseCommandLine(args);
        QCOMPARE(c.run, run);
        QCOMPARE(c.exitCode, exitCode);
        // An empty expectation means that nothing may be printed. It needs its own branch because
        // contains() with an empty string is true for any text.
        if (out.isEmpty())
            QVERIFY2(c.out.isEmpty(), qPrintable(c.out));
        else
            QVERIFY2(c.out.contains(out), qPrintable(c.out));
        if (err.isEmpty()) {
            QVERIFY2(c.err.isEmpty(), qPrintable(c.err));
        } else {
            QVERIFY2(c.err.startsWith(QLatin1String("kvelta: ")) && c.err.contains(err), qPrintable(c.err));
            QVERIFY2(c.err.contains(QLatin1String("Usage:")), qPrintable(c.err)); // the usage follows
        }
        // The same decision without any text, before an application object exists.
        QCOMPARE(kvelta::startsProgram(args), run);
    }

    // The real program: --version without a display, an unknown option with one.
    void program_data()
    {
        QTest::addColumn<QStringList>("args");
        // False takes the display variables away from the child process; true needs a DISPLAY and
        // skips the row without one.
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The newline at the end makes program() compare the whole output; the "--help" of the
        // next row is only searched for.
        QTest::newRow("--version, no display")
            << QStringList{"--version"} << false << 0 << QStringLiteral("kvelta " KVELTA_VERSION "\n") << "";
        QTest::newRow("--help, no display") << QStringList{"--help"} << false << 0 << "--help"
                                            << "";
        QTest::newRow("unknown option") << QStringList{"--nope"} << true << 2 << ""
                                        << "Unknown option 'nope'";
        // Refused before any display is needed, as a package on a bare system runs it.
        QTest::newRow("unknown option, no display") << QStringList{"--bogus"} << false << 2 << ""
                                                    << "Unknown option 'bogus'";
        QTest::newRow("stray argument, no display") << QStringList{"extra"} << false << 2 << ""
                                                    << "Unexpected argument 'extra'";
        // "fusion" belongs to -style, --platform=xcb carries its own value and -reverse takes
        // none, so "extra" is the first argument that is really stray.
        QTest::newRow("stray argument after the toolkit's options, no display")
            << QStringList{"-style", "fusion", "--platform=xcb", "-reverse", "extra"} << false << 2 << ""
            << "Unexpected argument 'extra'";
        QTest::newRow("the toolkit's options and --version, no display")
            << QStringList{"-platform", "xcb", "-style=fusion", "--version"} << false << 0
            << QStringLiteral("kvelta " KVELTA_VERSION "\n") << "";
    }

    // The toolkit's own options are left to the application object, which takes them out; they
    // are no stray arguments. Their values go with them, whether separate or after "=".
    void toolkitOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        // What must remain, in the same order. The program's name is left out of both columns and
        // added by the test.
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none") << QStringList{"--help"} << QStringList{"--help"};
        QTest::newRow("with values") << QStringList{"-platform", "xcb", "-style", "fusion", "-geometry", "100x100"}
                                     << QStringList();
        QTest::newRow("double dash and =")
            << QStringList{"--platform=offscreen", "-style=fusion", "-v"} << QStringList{"-v"};
        // Flags take no value, so the "x" after -sync must not vanish with it.
        QTest::newRow("flags") << QStringList{"-reverse", "-nograb", "-sync", "x"} << QStringList{"x"};
        // -title takes the next argument whatever it looks like. Were -reverse read as a flag
        // here, "y" could be swallowed as the title.
        QTest::newRow("an option's name as a value") << QStringList{"-title", "-reverse", "y"} << QStringList{"y"};
        // Names match as a whole: neither a longer name (--styles) nor a shortened one (-plat)
        // counts as a toolkit option.
        QTest::newRow("the program's own look-alikes stay")
            << QStringList{"--styles", "-plat"} << QStringList{"--styles", "-plat"};
    }

    void toolkitOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, left);
        args.prepend(QStringLiteral("kvelta"));
        left.prepend(QStringLiteral("kvelta"));
        QCOMPARE(kvelta::withoutToolkitOptions(args), left);
    }

    // Runs the executable once per row. QProcess supplies the program's name itself, so args is
    // passed on without the prepending that parse() needs.
    void program()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString exe = QStringLiteral(KVELTA_EXE);
        if (!QFile::exists(exe)) QSKIP("the kvelta executable is not built");
        if (display && qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (run under xvfb-run)");
        // Serves as both HOME and working directory, so the check for .kvelta at the end sees only
        // what this run wrote.
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        // QT_QPA_PLATFORM goes too: a value such as "offscreen" would let a program that wrongly
        // needs a display pass.
        if (!display) {
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(exe, args);
        // The limit catches a program that goes on running instead of ending; a failed start also
        // gives false here.
        QVERIFY(p.waitForFinished(30000));
        // Comes before the exit code, which means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
        if (out.isEmpty())
            QVERIFY2(stdOut.isEmpty(), qPrintable(stdOut));
        else if (out.endsWith(QLatin1Char('\n')))
            QCOMPARE(stdOut, out);
        else
            QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        // Unlike in parse(), an empty err leaves standard error unchecked.
        if (!err.isEmpty())
            QVERIFY2(stdErr.contains(err) && stdErr.contains(QLatin1String("Usage:")), qPrintable(stdErr));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral(".kvelta")))); // nothing written
    }
};

void TestCommandLine::tosses()
{
    const QString exe = QStringLiteral(KVELTA_EXE);
    if (!QFile::exists(exe)) QSKIP("the kvelta executable is not built");
    QTemporaryDir dir;
    // An empty result means success; otherwise the text is the reason shown for the skip.
    const QString made = recordings::make(dir.path(), {QStringLiteral("--scenario"), QStringLiteral("flipper"),
                                                       QStringLiteral("--scenario"), QStringLiteral("dragged")});
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    const recordings::Truth truth = recordings::truth(dir.filePath("flipper.json"));
    QFile bad(dir.filePath("bad, file.csv"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(
        "\"Time (s)\",\"Gyroscope x (rad/s)\",\"Gyroscope y (rad/s)\",\"Gyroscope z (rad/s)\"\n0,1,2,3\n0,x,2,3\n");
    // Closing flushes the buffered bytes before another process reads the file.
    bad.close();

    // Without a display, as on a server: the rows of each file, a message for the bad one.
    auto run = [&](const QStringList &args, QString &out, QString &err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(exe, args);
        // -1 matches none of the expected codes, so a timeout or a crash fails the comparison at
        // the call. After a timeout out and err keep their old contents.
        if (!p.waitForFinished(60000)) return -1;
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QString good = dir.filePath("flipper.zip");
    QString out, err;
    // One unreadable file sets the exit code to 2, yet the rows of the good file are still
    // printed.
    QCOMPARE(run({"--tosses", good, bad.fileName()}, out, err), 2);
    QVERIFY2(err.contains(bad.fileName() + ": Line 3, column 2: “x” is not a number."), qPrintable(err));
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0),
             QStringLiteral("file,toss,start_s,end_s,duration_s,omega_mean_rad_s,flips,I1,I2,I3,w0x,w0y,"
                            "w0z,rms_rad_s,period_measured_s,period_fit_s"));
    // One header and one row per toss; the bad file adds no row.
    QCOMPARE(lines.size(), 1 + int(truth.tosses.size()));
    for (int k = 1; k < lines.size(); ++k) {
        // A plain split is enough while no cell contains a comma. The count is checked before the
        // cells are used by index.
        const QStringList cells = lines[k].split(',');
        QCOMPARE(cells.size(), 16);
        QCOMPARE(cells[0], good);
        QCOMPARE(cells[1], QString::number(k));
        const recordings::Toss &t = truth.tosses[std::size_t(k - 1)];
        QVERIFY(std::abs(cells[2].toDouble() - t.release) <= 0.05);
        QCOMPARE(cells[6], QString(t.flips ? "1" : "0"));
        for (int j = 0; j < 3; ++j)
            QVERIFY2(std::abs(cells[7 + j].toDouble() - truth.moments[j]) < 0.02 * truth.moments[j],
                     qPrintable(lines[k]));
        QVERIFY(std::abs(cells[10].toDouble() - t.w0Sensor[0]) < 0.02 * std::abs(t.w0Sensor[0]));
        QVERIFY(cells[13].toDouble() < 0.03);
        // The fitted period is left empty exactly for the tosses that do not flip.
        QCOMPARE(cells[15].isEmpty(), !t.flips);
    }

    // The moments fixed: they come back as given.
    QCOMPARE(run({"--tosses", "--moments", "2.5,1,3.3", dir.filePath("flipper-semicolon-comma.csv")}, out, err), 0);
    lines = out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + int(truth.tosses.size()));
    // Compared as text, so 1 must come back as "1" and not "1.0". Cells 7 to 9 are I1, I2 and I3.
    QCOMPARE(lines[1].split(',').mid(7, 3), QStringList({"2.5", "1", "3.3"}));

    // With drag, on a recording made with it: the same columns, the moments and RMS the drag
    // fit's (within 1 % of the truth, and at the noise where the free fit misses by more).
    const QString dragged = dir.filePath("dragged.csv");
    const recordings::Truth draggedTruth = recordings::truth(dir.filePath("dragged.json"));
    // Kept apart from out, which the run with --drag fills, so that the two fits can be compared
    // row by row.
    QString freeOut;
    QCOMPARE(run({"--tosses", dragged}, freeOut, err), 0);
    QCOMPARE(run({"--tosses", "--drag", dragged}, out, err), 0);
    lines = out.split('\n', Qt::SkipEmptyParts);
    const QStringList freeLines = freeOut.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), freeLines.value(0));
    QCOMPARE(lines.size(), 1 + int(draggedTruth.tosses.size()));
    // Guards the indexing of freeLines in the loop.
    QCOMPARE(freeLines.size(), lines.size());
    for (int k = 1; k < lines.size(); ++k) {
        const QStringList cells = lines[k].split(','), freeCells = freeLines[k].split(',');
        QCOMPARE(cells.size(), 16);
        for (int j = 0; j < 3; ++j)
            QVERIFY2(std::abs(cells[7 + j].toDouble() - draggedTruth.moments[j]) < 0.01 * draggedTruth.moments[j],
                     qPrintable(lines[k]));
        // Two demands: a small residual in itself, and a smaller one than the fit without drag
        // leaves on the same toss.
        QVERIFY2(cells[13].toDouble() < 0.03 && cells[13].toDouble() < freeCells[13].toDouble(),
                 qPrintable(lines[k] + " / " + freeLines[k]));
    }

    // Mistakes of use: the usage follows, exit 2.
    for (const QStringList &args : {QStringList{"--tosses"}, QStringList{"--tosses", "--moments", "1,2", good},
                                    QStringList{"--moments", "1,2,3"}, QStringList{"--drag"}}) {
        // The cases are no file, two moments instead of three, and --moments or --drag without
        // --tosses.
        QCOMPARE(run(args, out, err), 2);
        QVERIFY2(err.contains("Usage:"), qPrintable(err));
        QVERIFY(out.isEmpty());
    }
    // A file that is not there.
    QCOMPARE(run({"--tosses", dir.filePath("missing.csv")}, out, err), 2);
    QVERIFY2(err.contains("missing.csv: Can't open the file"), qPrintable(err));
}

// Creates a QCoreApplication only, so the test itself needs no display; QProcess works without a
// GUI.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
