// SPDX-License-Identifier: GPL-3.0-or-later
// File → Open gyroscope recording on a real main window: a synthetic recording made by
// tools/make_recordings.py (whose truth the table is checked against), the columns dialog for a
// CSV of another layout, a refused file, edits of the toss windows refitted, the fitted body into
// the panel and into a preset, and the table's CSV export read back.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "glwidget.h"
#include "gyrocsvdialog.h"
#include "phaseportrait.h"
#include "poinsotcontrols.h"
#include "recordings.h"
#include "tossreport.h"
#include "tosseswindow.h"
#include "ui_mainwindow.h"
#include "ui_tosseswindow.h"
#include "windowfixture.h"

namespace {

// Runs `answer` on the first modal widget of type T that opens (polling, as boxes may come
// several event-loop turns after the action), once.
template <class T>
void whenModal(std::function<void(T *)> answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (T *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

double leadingNumber(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toDouble();
}

} // namespace

class TstTossesWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAndFits();
    void windowsEditedAndDropped();
    void otherCsvThroughTheColumnsDialog();
    void refusedFile_data();
    void refusedFile();
    void fittedBodyIntoPanelAndPreset();
    void tableExport();
    void noToss();
    void airDrag();

private:
    bool open(const QString &path);
    TossesWindow *tosses() const { return w->tossesWindow; }

    QTemporaryDir recordingsDir;
    QString made;
    recordings::Truth truth;
    QTemporaryDir *home = nullptr, *work = nullptr;
    MainWindow *w = nullptr;
    testutil::ScriptedDialogs *dialogs = nullptr;
};

void TstTossesWindow::initTestCase()
{
    QVERIFY(recordingsDir.isValid());
    made = recordings::make(recordingsDir.path(), {QStringLiteral("--scenario"), QStringLiteral("flipper"),
                                                   QStringLiteral("--scenario"), QStringLiteral("dragged")});
    if (made.isEmpty()) truth = recordings::truth(recordingsDir.filePath("flipper.json"));
}

void TstTossesWindow::init()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    home = new QTemporaryDir;
    work = new QTemporaryDir;
    QVERIFY(testutil::prepareWindowFolders(
        *home, *work, "[Flip]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=2\nWz=0.1\nSpeed=1\niterPerFrame=100\n"));
    QVERIFY(testutil::startWindow(w, dialogs));
}

void TstTossesWindow::cleanup()
{
    delete w;
    w = nullptr;
    delete home;
    delete work;
    home = work = nullptr;
}

// Through the real action and its file dialog, answered by the test.
bool TstTossesWindow::open(const QString &path)
{
    dialogs->openAnswer = path;
    w->findChild<QAction *>(QStringLiteral("actionOpen_gyroscope_recording"))->trigger();
    return tosses() && QTest::qWaitForWindowExposed(tosses());
}

// The table against the truth the recording was made from (targets: windows within 0.05 s,
// moment ratios within 1 %), the plot's fitted lines against the fit's own residual, and the
// measured L path in the phase portrait until the simulation starts afresh.
void TstTossesWindow::opensAndFits()
{
    QVERIFY(open(recordingsDir.filePath("flipper.zip")));
    QVERIFY(dialogs->asked.first().contains("Open gyroscope recording"));
    const kvelta::JointFit &fit = tosses()->fit();
    QVERIFY(fit.ok);
    QTableWidget *table = tosses()->ui->table;
    QCOMPARE(table->rowCount(), 1 + int(truth.tosses.size()));
    const double smallest = std::min({truth.moments[0], truth.moments[1], truth.moments[2]});
    for (int j = 0; j < 3; ++j) {
        const QString text = tosses()->cell(0, TossesWindow::I1 + j)->text();
        // The smallest moment is the unit: exactly 1, with no uncertainty to show.
        if (truth.moments[j] == smallest)
            QCOMPARE(text, QStringLiteral("1"));
        else
            QVERIFY2(text.contains(QStringLiteral("±")), qPrintable(text));
        QVERIFY2(std::abs(leadingNumber(text) / (truth.moments[j] / smallest) - 1) < 0.01, qPrintable(text));
    }
    for (int k = 0; k < int(truth.tosses.size()); ++k) {
        const double start = tosses()->cell(k + 1, TossesWindow::Start)->text().toDouble();
        const double end = tosses()->cell(k + 1, TossesWindow::End)->text().toDouble();
        QVERIFY2(std::abs(start - truth.tosses[std::size_t(k)].release) <= 0.05, qPrintable(QString::number(start)));
        QVERIFY2(std::abs(end - (truth.tosses[std::size_t(k)].catchTime - 0.01)) <= 0.05,
                 qPrintable(QString::number(end)));
        QCOMPARE(tosses()->cell(k + 1, TossesWindow::Flips)->text(),
                 QString::fromLatin1(truth.tosses[std::size_t(k)].flips ? "yes" : "no"));
    }

    // The first toss is selected and plotted: its samples as points, the model as lines, whose
    // misses are the fit's own residual (the closed form here, RK4 at |ω|h ≤ 0.03 in the fit:
    // they differ by far less than the 0.01 rad/s noise, so the RMS agrees to a few per cent).
    QCOMPARE(tosses()->selectedToss(), 0);
    const kvelta::TossFit &first = fit.tosses[0];
    const int n = int(first.toss.last - first.toss.first + 1);
    QCOMPARE(tosses()->measuredGraph[0]->dataCount(), n);
    QCOMPARE(tosses()->fittedGraph[2]->dataCount(), n);
    QCOMPARE(tosses()->residualGraph[1]->dataCount(), n - first.clipped);
    double sum = 0;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i) sum += std::pow(tosses()->residualGraph[c]->data()->at(i)->value, 2);
    const double rms = std::sqrt(sum / (3 * n));
    QVERIFY2(std::abs(rms / first.rms - 1) < 0.05, qPrintable(QString("%1 vs %2").arg(rms).arg(first.rms)));

    // The phase portrait opened from the window shows the toss's L path: one point a sample,
    // with the joint moments; on a flip the middle axis' component of L changes sign.
    QTest::mouseClick(tosses()->ui->portraitButton, Qt::LeftButton);
    PhasePortrait *portrait = w->poinsotControls->portrait;
    QVERIFY(portrait && portrait->isVisible());
    QCOMPARE(int(portrait->measuredPath().size()), n);
    QCOMPARE(portrait->moments()[0], fit.moments[0]);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return fit.moments[a] < fit.moments[b]; });
    bool positive = false, negative = false;
    for (const kvelta::Vector3 &d : portrait->measuredPath())
        (d[std::size_t(order[1])] > 0 ? positive : negative) = true;
    QVERIFY(positive && negative);
    // Selecting another toss shows its path instead.
    tosses()->selectToss(1);
    const kvelta::Toss &second = fit.tosses[1].toss;
    QCOMPARE(int(portrait->measuredPath().size()), int(second.last - second.first + 1));
    // A new motion from the panel clears it.
    w->ui->WX->setValue(w->ui->WX->value() + 0.5);
    QVERIFY(portrait->measuredPath().empty());
}

// A toss dropped leaves the others as they were; a start typed into its cell narrows it, and
// the recording is fitted again over the windows; a start that is no number changes nothing.
void TstTossesWindow::windowsEditedAndDropped()
{
    QVERIFY(open(recordingsDir.filePath("flipper.csv")));
    const kvelta::JointFit before = tosses()->fit();
    QCOMPARE(before.tosses.size(), truth.tosses.size());

    tosses()->selectToss(1);
    QTest::mouseClick(tosses()->ui->dropButton, Qt::LeftButton);
    const kvelta::JointFit dropped = tosses()->fit();
    QCOMPARE(dropped.tosses.size(), before.tosses.size() - 1);
    QCOMPARE(tosses()->ui->table->rowCount(), int(dropped.tosses.size()) + 1);
    QCOMPARE(dropped.tosses[0].toss.first, before.tosses[0].toss.first);
    QCOMPARE(dropped.tosses[1].toss.first, before.tosses[2].toss.first);
    QCOMPARE(dropped.tosses[1].toss.last, before.tosses[2].toss.last);

    // Narrowed by 0.2 s at its start, typed as a user does.
    QTableWidget *table = tosses()->ui->table;
    const double newStart = before.tosses[0].toss.start + 0.2;
    table->setFocus();
    table->setCurrentCell(1, TossesWindow::Start);
    QTest::keyClick(table, Qt::Key_F2);
    QLineEdit *editor = table->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QString::number(newStart, 'f', 3));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(std::abs(tosses()->fit().tosses[0].toss.start - newStart) < 0.011);
    const kvelta::TossFit &narrowed = tosses()->fit().tosses[0];
    QCOMPARE(narrowed.toss.last, before.tosses[0].toss.last);
    QVERIFY(narrowed.toss.duration() < before.tosses[0].toss.duration() - 0.18);
    QCOMPARE(tosses()->cell(1, TossesWindow::Start)->text(), QString::number(narrowed.toss.start, 'f', 3));
    // The fit over what is left still finds the body.
    const double smallest = std::min({truth.moments[0], truth.moments[1], truth.moments[2]});
    for (int j = 0; j < 3; ++j)
        QVERIFY(std::abs(tosses()->fit().moments[j] / (truth.moments[j] / smallest) - 1) < 0.01);

    const kvelta::JointFit edited = tosses()->fit();
    tosses()->cell(1, TossesWindow::End)->setText(QStringLiteral("soon"));
    QTRY_COMPARE(tosses()->cell(1, TossesWindow::End)->text(), QString::number(edited.tosses[0].toss.end, 'f', 3));
    QCOMPARE(tosses()->fit().tosses[0].toss.last, edited.tosses[0].toss.last);
    // Nor does a window of a few samples.
    QVERIFY(!tosses()->setWindow(0, edited.tosses[0].toss.start, edited.tosses[0].toss.start + 0.03));
    QCOMPARE(tosses()->fit().tosses.size(), edited.tosses.size());
}

// A CSV of another program: time in milliseconds, ω in degrees per second, separated by
// semicolons, in columns whose names say nothing of units. The dialog shows the separator it
// guessed and a preview; the columns and units are picked, and the recording reads as the
// phyphox export of the same samples does.
void TstTossesWindow::otherCsvThroughTheColumnsDialog()
{
    const kvelta::GyroSeries s = recordings::series(recordingsDir.filePath("flipper.csv"));
    QByteArray csv = "stamp;temp;gz;gx;gy\n";
    const double deg = 180 / M_PI;
    for (std::size_t i = 0; i < s.size(); ++i)
        csv += QStringLiteral("%1;21.5;%2;%3;%4\n")
                   .arg(s.t[i] * 1000, 0, 'f', 3)
                   .arg(s.wz[i] * deg, 0, 'g', 12)
                   .arg(s.wx[i] * deg, 0, 'g', 12)
                   .arg(s.wy[i] * deg, 0, 'g', 12)
                   .toUtf8();
    // A row written twice: left out, and said so with its line (the header is line 1).
    const int repeated = 100;
    const QList<QByteArray> rows = csv.split('\n');
    csv =
        rows.mid(0, repeated + 2).join('\n') + '\n' + rows.at(repeated + 1) + '\n' + rows.mid(repeated + 2).join('\n');
    const QString path = QDir(work->path()).filePath("imu.csv");
    QVERIFY(testutil::writeAll(path, csv));

    QString separatorShown;
    int previewRows = -1;
    whenModal<GyroCsvDialog>([&](GyroCsvDialog *d) {
        separatorShown = d->findChild<QComboBox *>("separator")->currentText();
        previewRows = d->findChild<QTableWidget *>("preview")->rowCount();
        d->findChild<QComboBox *>("timeColumn")->setCurrentIndex(0);
        d->findChild<QComboBox *>("xColumn")->setCurrentIndex(3);
        d->findChild<QComboBox *>("yColumn")->setCurrentIndex(4);
        d->findChild<QComboBox *>("zColumn")->setCurrentIndex(2);
        d->findChild<QComboBox *>("timeUnit")->setCurrentIndex(1);
        d->findChild<QComboBox *>("rateUnit")->setCurrentIndex(1);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(open(path));
    QCOMPARE(separatorShown, QStringLiteral("Semicolon"));
    QCOMPARE(previewRows, GyroCsvDialog::kPreviewRows);
    const kvelta::GyroSeries &read = tosses()->series();
    QCOMPARE(read.size(), s.size());
    for (std::size_t i : {std::size_t(0), s.size() / 2, s.size() - 1}) {
        QVERIFY(std::abs(read.t[i] - s.t[i]) < 1e-6);
        QVERIFY(std::abs(read.wx[i] - s.wx[i]) < 1e-9);
        QVERIFY(std::abs(read.wz[i] - s.wz[i]) < 1e-9);
    }
    QCOMPARE(tosses()->fit().tosses.size(), truth.tosses.size());
    QVERIFY(tosses()->ui->notes->isVisible());
    QVERIFY2(tosses()->ui->notes->toPlainText().contains(QStringLiteral("Line %1").arg(repeated + 3)),
             qPrintable(tosses()->ui->notes->toPlainText()));

    // Cancelled, the window keeps what it shows.
    whenModal<GyroCsvDialog>([](GyroCsvDialog *d) { d->reject(); });
    dialogs->openAnswer = path;
    w->findChild<QAction *>(QStringLiteral("actionOpen_gyroscope_recording"))->trigger();
    QCOMPARE(tosses()->series().size(), s.size());
}

void TstTossesWindow::refusedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QByteArray header = "\"Time (s)\",\"Gyroscope x (rad/s)\",\"Gyroscope y (rad/s)\",\"Gyroscope z (rad/s)\"\n";
    QTest::newRow("text in a number") << "text.csv" << header + "0.01,1,2,3\n0.02,1,two,3\n0.03,1,2,3\n"
                                      << "Line 3";
    QTest::newRow("time going back") << "back.csv" << header + "0.01,1,2,3\n0.02,1,2,3\n0.015,1,2,3\n"
                                     << "Line 4";
    // A zip holding only "readme.txt" (stored, made by Python's zipfile), no "Raw Data.csv".
    QTest::newRow("zip without the data")
        << "other.zip"
        << QByteArray::fromHex(
               "504b03041400000000000000215020303a3606000000060000000a000000726561646d652e74787468656c6c"
               "6f0a504b010214031400000000000000215020303a3606000000060000000a00000000000000000000008001"
               "00000000726561646d652e747874504b05060000000001000100380000002e0000000000")
        << "Raw Data.csv";
}

// The box names the file and the line; the recording shown before stays as it was.
void TstTossesWindow::refusedFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QVERIFY(open(recordingsDir.filePath("flipper-semicolon.csv")));
    const std::size_t shown = tosses()->series().size();
    const QString path = QDir(work->path()).filePath(name);
    QVERIFY(testutil::writeAll(path, content));
    testutil::ModalCatcher catcher;
    dialogs->openAnswer = path;
    w->findChild<QAction *>(QStringLiteral("actionOpen_gyroscope_recording"))->trigger();
    QVERIFY(testutil::settle());
    QCOMPARE(catcher.boxes.size(), 1);
    const QString text = catcher.texts().first();
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)) && text.contains(expected),
             qPrintable(catcher.boxes.first().title + ": " + text));
    QCOMPARE(tosses()->series().size(), shown);
    QVERIFY(tosses()->ui->fileLabel->text().contains("flipper-semicolon.csv"));
}

// "Use this body": the joint moments and the selected toss's ω₀ in the principal axes into the
// panel, and the motion runs from there; the true ω₀ (in the body's axes) is met within 1 %.
// "Save as preset…": the same body, under the name typed, in the selector and the settings file.
void TstTossesWindow::fittedBodyIntoPanelAndPreset()
{
    QVERIFY(open(recordingsDir.filePath("flipper-tab-comma.csv")));
    const kvelta::JointFit &fit = tosses()->fit();
    // Picked in the table, the toss is replayed in the 3D view with the panel locked; the joint
    // row puts the simulation back, and so does Use this body, which then takes the fitted body.
    tosses()->selectToss(2);
    QVERIFY(w->isReplaying());
    tosses()->selectToss(-1);
    QVERIFY(!w->isReplaying());
    QVERIFY(w->ui->Ix->isEnabled());
    tosses()->selectToss(2);
    QVERIFY(w->isReplaying());
    QVERIFY(!w->ui->Ix->isEnabled());
    QTest::mouseClick(tosses()->ui->useButton, Qt::LeftButton);
    QVERIFY(!w->isReplaying());
    const QDoubleSpinBox *moments[3] = {w->ui->Ix, w->ui->Iy, w->ui->Iz};
    const QDoubleSpinBox *omega[3] = {w->ui->WX, w->ui->WY, w->ui->WZ};
    const double *w0 = truth.tosses[2].w0Body;
    const double size = std::sqrt(w0[0] * w0[0] + w0[1] * w0[1] + w0[2] * w0[2]);
    for (int j = 0; j < 3; ++j) {
        QVERIFY(std::abs(moments[j]->value() - fit.moments[j]) < 1e-6);
        QVERIFY2(std::abs(omega[j]->value() - w0[j]) < 0.01 * size,
                 qPrintable(QString("%1 vs %2").arg(omega[j]->value()).arg(w0[j])));
    }
    QVERIFY(w->glWidget->timer->isActive());
    QCOMPARE(w->glWidget->Ix, w->ui->Ix->value());

    whenModal<QInputDialog>([](QInputDialog *d) {
        d->setTextValue(QStringLiteral("Tossed phone"));
        d->accept();
    });
    QTest::mouseClick(tosses()->ui->presetButton, Qt::LeftButton);
    QVERIFY(w->ui->Settings->findText(QStringLiteral("Tossed phone")) >= 0);
    const QByteArray saved = testutil::readAll(w->userSettingsFile);
    QVERIFY2(saved.contains("Tossed phone"), saved.constData());
    // The same name again is refused, with a word why, and the preset kept.
    testutil::ModalCatcher catcher;
    whenModal<QInputDialog>([](QInputDialog *d) {
        d->setTextValue(QStringLiteral("Tossed phone"));
        d->accept();
    });
    QTest::mouseClick(tosses()->ui->presetButton, Qt::LeftButton);
    QVERIFY(testutil::settle());
    QVERIFY(catcher.texts().join("\n").contains("exists already"));
    QCOMPARE(w->ui->Settings->findText(QStringLiteral("Tossed phone")), w->ui->Settings->count() - 1);
}

// The export is what `kvelta --tosses` prints for the same file, and the status bar says where.
void TstTossesWindow::tableExport()
{
    const QString recording = recordingsDir.filePath("flipper.csv");
    QVERIFY(open(recording));
    dialogs->saveAnswer = QDir(work->path()).filePath("table");
    QTest::mouseClick(tosses()->ui->exportButton, Qt::LeftButton);
    const QString written = QDir(work->path()).filePath("table.csv");
    QCOMPARE(QString::fromUtf8(testutil::readAll(written)), kvelta::reportTosses({recording}).out);
    QVERIFY(w->messageLabel->text().contains(written));
}

// A phone that lay on the table: read, and said to hold no toss, with nothing to use or export.
void TstTossesWindow::noToss()
{
    QByteArray csv = "\"Time (s)\",\"Gyroscope x (rad/s)\",\"Gyroscope y (rad/s)\",\"Gyroscope z (rad/s)\"\n";
    for (int i = 0; i < 500; ++i)
        csv += QByteArray::number(0.01 * (i + 1)) + "," + QByteArray::number(0.002 * (i % 3)) + ",-0.001,0.003\n";
    const QString path = QDir(work->path()).filePath("lying.csv");
    QVERIFY(testutil::writeAll(path, csv));
    QVERIFY(open(path));
    QVERIFY(!tosses()->fit().ok);
    QCOMPARE(tosses()->ui->table->rowCount(), 1);
    QCOMPARE(tosses()->cell(0, TossesWindow::Start)->text(), QStringLiteral("no toss found"));
    QCOMPARE(tosses()->selectedToss(), -1);
    QCOMPARE(tosses()->measuredGraph[0]->dataCount(), 0);
    for (QPushButton *b :
         {tosses()->ui->useButton, tosses()->ui->presetButton, tosses()->ui->exportButton, tosses()->ui->dropButton})
        QVERIFY(!b->isEnabled());
}

// "Fit air drag" on a recording made with drag (c = 0.004/rad; over the windows found the fit
// reads it within 10 %, see tst_tosses): the recording fitted again, the coefficient with its ±
// in the joint row's column (hidden without), each toss's own below, the plotted line the model
// with drag (its misses are that fit's residual, half the free fit's here), and unticked the free
// fit back as it was.
void TstTossesWindow::airDrag()
{
    QVERIFY(open(recordingsDir.filePath("dragged.csv")));
    const kvelta::JointFit free = tosses()->fit();
    QTableWidget *table = tosses()->ui->table;
    QCheckBox *check = tosses()->ui->dragCheck;
    QVERIFY(free.ok && !free.dragFitted && !check->isChecked());
    QVERIFY(table->isColumnHidden(TossesWindow::Drag));
    QCOMPARE(tosses()->fittedGraph[0]->name(), QStringLiteral("fitted free motion"));

    check->setFocus();
    QTest::keyClick(check, Qt::Key_Space);
    QTRY_VERIFY(tosses()->fit().dragFitted);
    const kvelta::JointFit &fit = tosses()->fit();
    QVERIFY(!table->isColumnHidden(TossesWindow::Drag));
    const QString text = tosses()->cell(0, TossesWindow::Drag)->text();
    QVERIFY2(text.contains(QStringLiteral("±")) && std::abs(leadingNumber(text) / 0.004 - 1) < 0.1, qPrintable(text));
    for (int k = 0; k < int(fit.tosses.size()); ++k)
        QVERIFY(tosses()->cell(k + 1, TossesWindow::Drag)->text().contains(QStringLiteral("±")));
    QVERIFY2(fit.rms < 0.5 * free.rms, qPrintable(QString("%1 against %2").arg(fit.rms).arg(free.rms)));
    QCOMPARE(tosses()->fittedGraph[0]->name(), QStringLiteral("fitted motion with air drag"));
    QCOMPARE(tosses()->selectedToss(), 0);
    const kvelta::TossFit &first = fit.tosses[0];
    const int n = int(first.toss.last - first.toss.first + 1);
    QCOMPARE(tosses()->residualGraph[0]->dataCount(), n);
    double sum = 0;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i) sum += std::pow(tosses()->residualGraph[c]->data()->at(i)->value, 2);
    const double rms = std::sqrt(sum / (3 * n));
    QVERIFY2(std::abs(rms / first.rms - 1) < 0.01, qPrintable(QString("%1 vs %2").arg(rms).arg(first.rms)));

    QTest::keyClick(check, Qt::Key_Space);
    QTRY_VERIFY(!tosses()->fit().dragFitted);
    QVERIFY(table->isColumnHidden(TossesWindow::Drag));
    for (int j = 0; j < 3; ++j) QCOMPARE(tosses()->fit().moments[j], free.moments[j]);
    QCOMPARE(tosses()->fit().rms, free.rms);
}

QTEST_MAIN(TstTossesWindow)
#include "tst_tosseswindow.moc"
