// SPDX-License-Identifier: GPL-3.0-or-later
// The one atomic save: a complete write replaces the file, a failed one leaves the old file
// whole and nothing of the new one beside it.
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "atomicsave.h"

class TestAtomicSave : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeOrNothing_data()
    {
        QTest::addColumn<bool>("writerSucceeds");
        QTest::addColumn<bool>("throughSink");
        QTest::newRow("device, complete") << true << false;
        QTest::newRow("device, writer fails half-way") << false << false;
        QTest::newRow("sink, complete") << true << true;
        QTest::newRow("sink, writer fails half-way") << false << true;
    }

    void writesWholeOrNothing()
    {
        QFETCH(bool, writerSucceeds);
        QFETCH(bool, throughSink);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.txt");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents\n");
        }
        bool ok;
        if (throughSink) {
            ok = kvelta::saveAtomically(path, [&](const kvelta::OutputSink &sink) {
                return sink("new ", 4) && writerSucceeds && sink("contents\n", 9);
            });
        } else {
            ok = kvelta::saveAtomically(path, [&](QIODevice &d) {
                return d.write("new ") == 4 && writerSucceeds && d.write("contents\n") == 9;
            });
        }
        QCOMPARE(ok, writerSucceeds);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(writerSucceeds ? "new contents\n" : "old contents\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    }

    // A folder that does not exist takes no file at all: false, and nothing is made.
    void missingFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone/file.txt");
        QVERIFY(!kvelta::saveAtomically(path, [](QIODevice &d) { return d.write("x") == 1; }));
        QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
    }
};

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "tst_atomicsave.moc"
