// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's data files are found: the working folder first, then the installed data
// folder; real files in temporary folders. That an installed program finds its folder beside its
// own is checked on a real install by scripts/check-install.sh.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datafiles.h"

namespace {

bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x\n") == 2;
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inWork");
        QTest::addColumn<bool>("inData");
        QTest::addColumn<QString>("expected"); // "name", "data" (the installed file) or a path

        QTest::newRow("only in the working folder") << "cylinder.obj" << true << false << "name";
        QTest::newRow("in both: the working folder wins") << "default.ini" << true << true << "name";
        QTest::newRow("only installed") << "arrow.obj3" << false << true << "data";
        QTest::newRow("nowhere: the name, for the message") << "cylinder.obj" << false << false << "name";
        QTest::newRow("absolute path is kept")
            << "/nonexistent/cylinder.obj" << false << false << "/nonexistent/cylinder.obj";
        QTest::newRow("empty name stays empty") << "" << false << false << "";
    }

    void lookup()
    {
        QFETCH(QString, name);
        QFETCH(bool, inWork);
        QFETCH(bool, inData);
        QFETCH(QString, expected);
        QTemporaryDir work, data;
        QVERIFY(work.isValid() && data.isValid());
        if (inWork) QVERIFY(touch(work.filePath(name)));
        if (inData) QVERIFY(touch(data.filePath(name)));

        const QString got = kvelta::findDataFile(name, work.path(), data.path());
        if (expected == QLatin1String("name"))
            QCOMPARE(got, name);
        else if (expected == QLatin1String("data")) {
            QCOMPARE(got, QDir::cleanPath(QDir(data.path()).absoluteFilePath(name)));
            QVERIFY(QFile::exists(got));
        } else
            QCOMPARE(got, expected);
    }

    // A folder of that name in the working folder is not the file: the installed one is used.
    void folderInWorkIsSkipped()
    {
        QTemporaryDir work, data;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("cylinder.obj")));
        QVERIFY(touch(data.filePath(QStringLiteral("cylinder.obj"))));
        QCOMPARE(kvelta::findDataFile(QStringLiteral("cylinder.obj"), work.path(), data.path()),
                 QDir(data.path()).absoluteFilePath(QStringLiteral("cylinder.obj")));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
