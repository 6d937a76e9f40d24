// The language decision at start-up, and the program run as a user starts it.
#include <QtTest>

#include <QProcess>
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
        QTranslator program, toolkit;
        QCOMPARE(kvelta::loadCatalogues(locale, program, toolkit), russian);
        QCOMPARE(program.isEmpty(), !russian);
        QCOMPARE(toolkit.isEmpty(), !russian);
        QCoreApplication::installTranslator(&program);
        QCoreApplication::installTranslator(&toolkit);
        QCOMPARE(QCoreApplication::translate("MainWindow", "Start"),
                 russian ? QStringLiteral("Старт") : QStringLiteral("Start"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
        QCoreApplication::removeTranslator(&toolkit);
        QCoreApplication::removeTranslator(&program);
    }

    // The real program: started in its data folder with a fresh home, it opens its window and
    // returns 0 when that window is closed.
    void programStartsAndExitsCleanly()
    {
        const QString exe = QStringLiteral(KVELTA_EXE);
        if (!QFile::exists(exe)) QSKIP("the kvelta executable is not built");
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QStringLiteral(KVELTA_DATA_DIR));
        p.start(exe, QStringList());
        QVERIFY(p.waitForStarted());
        // Its window on the screen, however long a busy machine takes to get there.
        auto windowShown = [] {
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--name", "^Kvelta$"});
            return search.waitForFinished(5000) && search.exitStatus() == QProcess::NormalExit
                && search.exitCode() == 0;
        };
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
            p.kill();
            p.waitForFinished();
            QSKIP("xdotool is not installed");
        }
        QTRY_VERIFY_WITH_TIMEOUT(windowShown() || p.state() != QProcess::Running, 30000);
        QCOMPARE(p.state(), QProcess::Running);
        // Close it as a user would: focus the window and press Ctrl+Q (File > Exit).
        // The window sits at the screen's corner (no window manager): a click into its view
        // gives it the keyboard.
        const int rc = QProcess::execute("xdotool", {"mousemove", "300", "300", "click", "1", "sleep", "0.3",
                                                     "key", "ctrl+q"});
        if (rc != 0) {
            p.kill();
            p.waitForFinished();
            QSKIP("xdotool could not reach the window");
        }
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFile::exists(home.filePath(".kvelta/user.ini"))); // nothing saved at exit
    }
};

QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
