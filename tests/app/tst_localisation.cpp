// SPDX-License-Identifier: GPL-3.0-or-later
// The language decision at start-up, and the program run as a user starts it.
#include <QtTest>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>

#include "localisation.h"

class TestLocalisation : public QObject
{
    Q_OBJECT

private slots:
    void onlyRussiaSwitches_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("russian");
        QTest::newRow("ru_RU") << "ru_RU" << true;
        QTest::newRow("ru_UA") << "ru_UA" << false;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("de_DE") << "de_DE" << false;
        QTest::newRow("ru") << "ru" << false;
    }

    void onlyRussiaSwitches()
    {
        QFETCH(QString, locale);
        QFETCH(bool, russian);
        QTranslator catalogue, toolkit;
        QCOMPARE(kvelta::loadCatalogues(locale, catalogue, toolkit), russian);
        QCOMPARE(catalogue.isEmpty(), !russian);
        QCOMPARE(toolkit.isEmpty(), !russian);
        QCoreApplication::installTranslator(&catalogue);
        QCoreApplication::installTranslator(&toolkit);
        QCOMPARE(QCoreApplication::translate("MainWindow", "Start"),
                 russian ? QStringLiteral("Старт") : QStringLiteral("Start"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
        QCoreApplication::removeTranslator(&toolkit);
        QCoreApplication::removeTranslator(&catalogue);
    }

    // Texts with a count take the plural forms of the language: English ones outside Russian.
    void pluralForms_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("en 1") << "en_US" << 1 << "the 1 preset";
        QTest::newRow("en 2") << "en_US" << 2 << "the 2 presets";
        QTest::newRow("en 0") << "de_DE" << 0 << "the 0 presets";
        QTest::newRow("ru 1") << "ru_RU" << 1 << "1 набор";
        QTest::newRow("ru 3") << "ru_RU" << 3 << "3 набора";
        QTest::newRow("ru 5") << "ru_RU" << 5 << "5 наборов";
        QTest::newRow("ru 21") << "ru_RU" << 21 << "21 набор";
        QTest::newRow("ru 14") << "ru_RU" << 14 << "14 наборов";
    }

    void pluralForms()
    {
        QFETCH(QString, locale);
        QFETCH(int, n);
        QTranslator catalogue, toolkit, plurals;
        kvelta::loadCatalogues(locale, catalogue, toolkit);
        QCOMPARE(kvelta::loadPluralForms(locale, plurals), locale != QLatin1String("ru_RU"));
        QCoreApplication::installTranslator(&plurals);
        QCoreApplication::installTranslator(&catalogue);
        const QString text = QCoreApplication::translate("MainWindow", "the %n preset(s)", "imported", n);
        QCoreApplication::removeTranslator(&catalogue);
        QCoreApplication::removeTranslator(&plurals);
        QTEST(text, "text");
    }

    // Under ru_RU the file dialogs are Russian throughout: the toolkit's own catalogue, as the
    // system installed it with Qt, comes beside the program's.
    void fileDialogInRussian()
    {
        QTranslator catalogue, toolkit, qtbase;
        QVERIFY(kvelta::loadCatalogues(QStringLiteral("ru_RU"), catalogue, toolkit));
        if (!kvelta::loadToolkitCatalogue(QStringLiteral("ru_RU"), qtbase))
            QSKIP("the system has no qtbase_ru catalogue (Debian: qt6-translations-l10n, qttranslations5-l10n)");
        QVERIFY(!kvelta::loadToolkitCatalogue(QStringLiteral("en_US"), qtbase));
        QCoreApplication::installTranslator(&qtbase);
        QCoreApplication::installTranslator(&catalogue);
        QCoreApplication::installTranslator(&toolkit);
        QStringList texts;
        {
            QFileDialog dialog(nullptr, QStringLiteral("x"), QDir::tempPath(), QStringLiteral("OBJ (*.obj)"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                QLabel *label = dialog.findChild<QLabel *>(QLatin1String(name));
                QVERIFY2(label, name);
                texts << label->text();
            }
            QDialogButtonBox *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QVERIFY(buttons);
            texts << buttons->button(QDialogButtonBox::Open)->text();
        }
        QCoreApplication::removeTranslator(&toolkit);
        QCoreApplication::removeTranslator(&catalogue);
        QCoreApplication::removeTranslator(&qtbase);
        const QStringList english{"Look in:", "File &name:", "Files of type:", "&Open"};
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY2(texts[i] != english[i], qPrintable(texts[i]));
            QVERIFY2(texts[i].contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(texts[i]));
        }
    }

    // The real program: started in its data folder with a fresh home, it opens its window and
    // returns 0 when that window is closed.
    void programStartsAndExitsCleanly()
    {
        QTemporaryDir home;
        QProcess &p = program;
        if (!start(p, home.path(), QStringLiteral(KVELTA_DATA_DIR), "C.UTF-8")) return;
        const QString window = waitForWindow("^Kvelta$");
        QVERIFY2(!window.isEmpty(), "the main window did not appear");
        QCOMPARE(p.state(), QProcess::Running);
        // Close it as a user would, with Ctrl+Q (File > Exit) in the focused window.
        QVERIFY(xdotool({"windowfocus", "--sync", window, "key", "ctrl+q"}));
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFile::exists(home.filePath(".kvelta/user.ini"))); // nothing saved at exit
    }

    // Started in a folder without its meshes and settings, as an installed program may be: after
    // one warning naming them all, in the language of the locale, the main window lives on and
    // closes with 0.
    void startsWithoutItsMeshes_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << QByteArray("C.UTF-8") << "Warning";
        // Qt takes the language from the environment; no system locale needs to be installed.
        QTest::newRow("Russian") << QByteArray("ru_RU.UTF-8") << QString::fromUtf8("Внимание");
    }

    void startsWithoutItsMeshes()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, title);
        QTemporaryDir home, bare;
        QProcess &p = program;
        if (!start(p, home.path(), bare.path(), locale)) return;
        const QString box = waitForWindow("^" + title + "$");
        QVERIFY2(!box.isEmpty(), "the warning did not appear");
        QVERIFY(xdotool({"windowfocus", "--sync", box, "key", "Return"}));
        QVERIFY(QTest::qWaitFor([&] { return !windows("^" + title + "$").contains(box); }, 10000));
        const QString window = waitForWindow("^Kvelta$");
        QVERIFY(!window.isEmpty());
        // No second box: one would keep Ctrl+Q below from reaching the window.
        QCOMPARE(windows("^" + title + "$"), QStringList());
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(xdotool({"windowfocus", "--sync", window, "key", "ctrl+q"}));
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

private:
    // Starts the program; false (the test skipped) when it or xdotool is not there.
    bool start(QProcess &p, const QString &home, const QString &folder, const QByteArray &locale)
    {
        const QString exe = QStringLiteral(KVELTA_EXE);
        if (!QFile::exists(exe)) {
            QTest::qSkip("the kvelta executable is not built", __FILE__, __LINE__);
            return false;
        }
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
            QTest::qSkip("xdotool is not installed", __FILE__, __LINE__);
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("LC_ALL", QString::fromLatin1(locale));
        env.insert("LANG", QString::fromLatin1(locale));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.start(exe, QStringList());
        if (!p.waitForStarted()) {
            QTest::qFail("the program did not start", __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    static bool xdotool(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess x;
        x.start("xdotool", args);
        if (!x.waitForFinished(15000)) {
            x.kill();
            x.waitForFinished();
            return false;
        }
        if (out) *out = x.readAllStandardOutput();
        return x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
    }

    // Ids of the shown windows whose title matches the pattern.
    static QStringList windows(const QString &pattern)
    {
        QByteArray out;
        xdotool({"search", "--onlyvisible", "--name", pattern}, &out);
        return QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
    }

    // The first shown window whose title matches, once there is one; empty after 15 s.
    static QString waitForWindow(const QString &pattern)
    {
        QStringList found;
        // Running out of time shows as the empty result, which the caller checks.
        if (!QTest::qWaitFor([&] { return !(found = windows(pattern)).isEmpty(); }, 15000)) return QString();
        return found.value(0);
    }

    QProcess program; // the program run by the current test

private slots:
    // A program left running by a failed test is ended.
    void cleanup()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
};

QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
