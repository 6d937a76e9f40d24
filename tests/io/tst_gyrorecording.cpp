// SPDX-License-Identifier: GPL-3.0-or-later
// The gyroscope-recording reader: every phyphox dialect and the zip read to the same samples;
// malformed files refused or mended with the line named; other CSVs by guessed or chosen columns;
// the real recordings when they are at hand.
#include "gyrorecording.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "recordings.h"

using kvelta::GyroReadReport;
using kvelta::GyroSeries;

// The tests share one temporary folder, which is removed with the object. The synthetic recordings
// are made there once, before the first test, and the hand-written bad files and the small zip go
// beside them. Each test reads into its own series and report.
class TstGyroRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialectsReadAlike_data();
    void dialectsReadAlike();
    void malformed_data();
    void malformed();
    void zipWithoutRawData();
    void otherCsvGuessedAndChosen();
    void realRecordings();

private:
    QTemporaryDir dir;
    QString made; // why the synthetic recordings are missing, empty when they were made
    QString path(const QString &name) const { return dir.filePath(name); }
    // True only when every byte went out. Opening for writing empties the file first, so one name
    // can serve many data rows.
    bool writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

void TstGyroRecording::initTestCase()
{
    QVERIFY(dir.isValid());
    // A failure here is kept as text and doesn't fail the run: only the dialect comparison needs
    // these recordings and skips itself, while the other tests still run.
    made = recordings::make(dir.path(), {QStringLiteral("--scenario"), QStringLiteral("flipper")});
}

// Each row's name is also the name of the file it reads.
void TstGyroRecording::dialectsReadAlike_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"flipper-tab.csv", "flipper-semicolon.csv", "flipper-tab-comma.csv",
                             "flipper-semicolon-comma.csv", "flipper.zip"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstGyroRecording::dialectsReadAlike()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    QFETCH(QString, file);
    GyroSeries reference, other;
    GyroReadReport report;
    QVERIFY2(kvelta::readGyroRecording(path("flipper.csv"), reference, report), qPrintable(report.error));
    QVERIFY(report.notes.isEmpty());
    // Without a floor on the size, two nearly empty series would compare equal and prove nothing.
    QVERIFY(reference.size() > 1000);
    QVERIFY2(kvelta::readGyroRecording(path(file), other, report), qPrintable(report.error));
    QVERIFY2(report.notes.isEmpty(), qPrintable(report.notes.join('\n')));
    // The same digits in every dialect: the same doubles, exactly.
    QVERIFY(other.t == reference.t);
    QVERIFY(other.wx == reference.wx);
    QVERIFY(other.wy == reference.wy);
    QVERIFY(other.wz == reference.wz);
}

void TstGyroRecording::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");       // read, with the rest kept; else refused
    QTest::addColumn<QString>("message"); // the start of the error, or of the one note
    QTest::addColumn<int>("samples");     // kept when read

    const QByteArray header = "\"Time (s)\",\"Gyroscope x (rad/s)\",\"Gyroscope y (rad/s)\",\"Gyroscope z (rad/s)\","
                              "\"Absolute (rad/s)\"\n";
    const QByteArray r1 = "0.00E0,1.0E0,2.0E0,3.0E0,3.7E0\n";
    const QByteArray r2 = "1.00E-2,1.1E0,2.0E0,3.0E0,3.7E0\n";
    const QByteArray r3 = "2.00E-2,1.2E0,2.0E0,3.0E0,3.7E0\n";
    const QByteArray r4 = "3.00E-2,1.3E0,2.0E0,3.0E0,3.7E0\n";
    QTest::newRow("empty file") << QByteArray() << false << "The file is empty." << 0;
    QTest::newRow("no header") << r1 + r2 + r3 << false << "Line 1: no header" << 0;
    QTest::newRow("missing column") << QByteArray("\"Time (s)\",\"Gyroscope x (rad/s)\",\"Gyroscope y (rad/s)\"\n") + r1
                                           + r2
                                    << false << "Line 1: no “Time (s)”" << 0;
    QTest::newRow("header only") << header << false << "The file holds fewer than two samples." << 0;
    // Text in a cell refuses the whole file, unlike the NaN and the empty cell below, which cost
    // only their own row.
    QTest::newRow("text in a number") << header + r1 + "1.00E-2,1.1E0,abc,3.0E0,3.7E0\n" + r3 << false
                                      << "Line 3, column 3: “abc” is not a number." << 0;
    QTest::newRow("time goes back") << header + r1 + r3 + r2 << false << "Line 4: the time goes back from 0.02 s" << 0;
    // A short row with more data after it is refused; the same shortage in an unfinished last row
    // is forgiven below.
    QTest::newRow("short row inside") << header + r1 + "1.00E-2,1.1E0\n" + r3 << false
                                      << "Line 3: 2 columns where 4 are needed." << 0;
    // The message spells out the limit, so a change of kMaxGyroLine needs a change of this text
    // too.
    QTest::newRow("huge line") << header + r1 + QByteArray(kvelta::kMaxGyroLine + 10, '1') + "\n" + r2 << false
                               << "Line 3 is longer than 65536 characters." << 0;
    // The last row ends in mid-number without a line break. It is dropped with a note, and the
    // three whole rows before it stay.
    QTest::newRow("last row cut short") << header + r1 + r2 + r3 + "3.00E-2,1.3" << true
                                        << "Line 5: the last row is cut short" << 3;
    // Four rows go in, two of them with the time 0.01 s, and one of that pair is dropped, leaving
    // three.
    QTest::newRow("repeated time") << header + r1 + r2 + r2 + r3 << true << "Line 4: the time 0.01 s repeats" << 3;
    QTest::newRow("not a finite number") << header + r1 + "1.00E-2,NaN,2.0E0,3.0E0,NaN\n" + r3 + r4 << true
                                         << "Line 3: a value that is not a finite number" << 3;
    QTest::newRow("empty cell") << header + r1 + r2 + "2.00E-2,,2.0E0,3.0E0,\n" + r4 << true
                                << "Line 4: a value that is not a finite number" << 3;
    // From 0.02 to 5.00 s is 4.98 s. The gap is only noted, so all four samples are kept.
    QTest::newRow("gap") << header + r1 + r2 + r3 + "5.00E0,1.3E0,2.0E0,3.0E0,3.7E0\n"
                         << true << "Line 5: 4.98 s without samples" << 4;
    // The test writes these bytes to a file named bad.csv, so the zip error has to come from the
    // leading bytes and not from the extension.
    QTest::newRow("zip that is no zip") << QByteArray("PK\x03\x04 not really a zip") << false
                                        << "The zip archive can't be read." << 0;
}

void TstGyroRecording::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QString, message);
    QFETCH(int, samples);
    QVERIFY(writeFile(QStringLiteral("bad.csv"), bytes));
    GyroSeries s;
    GyroReadReport report;
    QCOMPARE(kvelta::readGyroRecording(path("bad.csv"), s, report), read);
    if (read) {
        QVERIFY(report.error.isEmpty());
        // One fault must give exactly one note, which is why each mended row above holds a single
        // fault.
        QCOMPARE(report.notes.size(), 1);
        QVERIFY2(report.notes.first().startsWith(message), qPrintable(report.notes.first()));
        QCOMPARE(int(s.size()), samples);
        // Whatever was mended, the times left must rise strictly, with no repeats.
        for (std::size_t i = 1; i < s.size(); ++i) QVERIFY(s.t[i] > s.t[i - 1]);
    } else {
        QVERIFY2(report.error.startsWith(message), qPrintable(report.error));
        // A refused file must leave no samples behind, even when good rows came before the fault.
        QCOMPARE(int(s.size()), 0);
    }
}

void TstGyroRecording::zipWithoutRawData()
{
    const QString python = QStringLiteral(KVELTA_PYTHON);
    if (python.isEmpty()) QSKIP("python3 not found when the tests were configured");
    const QString zip = path("meta-only.zip");
    // The archive is valid but holds only a metadata entry. The exit code is nonzero if the script
    // fails, and execute gives a negative value if Python can't start or crashes, so comparing
    // with 0 covers all of these.
    QCOMPARE(QProcess::execute(python, {"-c",
                                        "import sys, zipfile\n"
                                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                        "    z.writestr('meta/time.csv', 'event\\n')\n",
                                        zip}),
             0);
    GyroSeries s;
    GyroReadReport report;
    QVERIFY(!kvelta::readGyroRecording(zip, s, report));
    QCOMPARE(report.error, QString::fromUtf8("The zip archive holds no “Raw Data.csv”."));
}

void TstGyroRecording::otherCsvGuessedAndChosen()
{
    // Another logger: milliseconds, degrees per second, semicolons and decimal commas.
    const QByteArray text = "time_ms;temp (C);gx (deg/s);gy (deg/s);gz (deg/s)\n"
                            "0;21,5;180,0;-90,0;0,0\n"
                            "10;21,5;360,0;-45,0;1,0\n";
    // The temperature column lies between the time and the rates, so a guess that simply took the
    // columns in order would put x at 1 instead of 2.
    const kvelta::GyroCsvLayout guessed = kvelta::guessGyroCsvLayout(text);
    QCOMPARE(guessed.separator, ';');
    QVERIFY(guessed.decimalComma);
    QVERIFY(guessed.header);
    QCOMPARE(guessed.time, 0);
    QCOMPARE(guessed.x, 2);
    QCOMPARE(guessed.z, 4);
    // The factor brings the file's time to seconds: 10 ms * 0.001 = 0.01 s, checked below on the
    // second sample.
    QCOMPARE(guessed.timeScale, 0.001);
    QBuffer buffer;
    buffer.setData(text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    GyroSeries s;
    GyroReadReport report;
    QVERIFY2(kvelta::readGyroCsv(buffer, guessed, s, report), qPrintable(report.error));
    QCOMPARE(int(s.size()), 2);
    QCOMPARE(s.t[1], 0.01);
    // 180 degrees per second is pi rad/s, and the -45 in the second row is -pi/4, hence the plus
    // sign in the next check.
    QVERIFY(std::abs(s.wx[0] - M_PI) < 1e-12);
    QVERIFY(std::abs(s.wy[1] + M_PI / 4) < 1e-12);

    // No header: the columns as the user picks them, by position.
    const QByteArray bare = "0.5\t1\t2\t3\n0.6\t4\t5\t6\n";
    kvelta::GyroCsvLayout chosen = kvelta::guessGyroCsvLayout(bare);
    QCOMPARE(chosen.separator, '\t');
    QVERIFY(!chosen.header);
    // The made-up column names count from 1, while the indices set below count from 0.
    QCOMPARE(chosen.columns, QStringList({"1", "2", "3", "4"}));
    QVERIFY(!chosen.complete());
    QBuffer bareBuffer;
    bareBuffer.setData(bare);
    QVERIFY(bareBuffer.open(QIODevice::ReadOnly));
    // A layout that still lacks its columns must be refused with an error, not read with defaults.
    QVERIFY(!kvelta::readGyroCsv(bareBuffer, chosen, s, report));
    QVERIFY(!report.error.isEmpty());
    chosen.time = 0;
    // x and z are picked in reverse order on purpose: the second row, 0.6 4 5 6, must then give wx
    // 6 and wz 4, which shows that the chosen positions are used.
    chosen.x = 3;
    chosen.y = 2;
    chosen.z = 1;
    // Back to the first byte, whatever the refused read may have taken from the buffer.
    bareBuffer.seek(0);
    QVERIFY2(kvelta::readGyroCsv(bareBuffer, chosen, s, report), qPrintable(report.error));
    // Both rows count as samples, so the first was not swallowed as a header.
    QCOMPARE(int(s.size()), 2);
    QCOMPARE(s.wx[1], 6.0);
    QCOMPARE(s.wz[1], 4.0);
}

void TstGyroRecording::realRecordings()
{
    const QDir shared(QStringLiteral(KVELTA_RECORDING_DIR));
    // Only the first recording is looked for: once it is there, a missing second one fails the
    // test instead of skipping it.
    if (!shared.exists(QStringLiteral("racket-tosses/Raw Data.csv")))
        QSKIP("the real recordings are not at hand (../shared/recordings)");
    for (const char *name : {"racket-tosses/Raw Data.csv", "phone-toss/Raw Data.csv"}) {
        GyroSeries s;
        GyroReadReport report;
        QVERIFY2(kvelta::readGyroRecording(shared.filePath(name), s, report), qPrintable(report.error));
        QVERIFY(s.size() > 1000);
        // phyphox records at about 100 Hz here.
        const double rate = double(s.size() - 1) / (s.t.back() - s.t.front());
        // The rate counts intervals, one fewer than the samples: 1001 samples over 10 s make 100
        // Hz. Times left in milliseconds, or many lost rows, would push it out of this band.
        QVERIFY2(rate > 95 && rate < 105, qPrintable(QString::number(rate)));
    }
}

QTEST_GUILESS_MAIN(TstGyroRecording)
#include "tst_gyrorecording.moc"
