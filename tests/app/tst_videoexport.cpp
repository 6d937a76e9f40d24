// SPDX-License-Identifier: GPL-3.0-or-later
// File → Export video… on a real main window: the options and file dialogs answered by the test,
// the progress dialog watched and cancelled by it, the video read back with FFmpeg's decoders and
// compared with the view's own off-screen renderings of the same states.
#include <QtTest>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>

#include <cmath>

#include "glwidget.h"
#include "mainwindow.h"
#include "motionrecord.h"
#include "phaseportrait.h"
#include "poinsotcontrols.h"
#include "testutil.h"
#include "ui_mainwindow.h"
#include "videodecode.h"
#include "videoexportdialog.h"
#include "videorecorder.h"
#include "windowfixture.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using kvelta::VideoFormat;
using kvelta::VideoRecording;

Q_DECLARE_METATYPE(kvelta::VideoFormat)

namespace {

const int kSide = 320;
const int kFps = 30;
// The live view ticks every 4 ms; at 30 fps a frame is 8 ticks of 1/240 s.
const int kTicksPerFrame = 8;
const double kTick = 1.0 / 240;

VideoRecording twoSeconds(VideoFormat format = VideoFormat::H264)
{
    VideoRecording r;
    r.seconds = 2;
    r.framesPerSecond = kFps;
    r.side = kSide;
    r.format = format;
    return r;
}

// The window's dialogs with the video options answered too.
struct VideoDialogs : testutil::ScriptedDialogs {
    VideoRecording recordingAnswer = twoSeconds();
    bool acceptRecording = true;
    bool videoRecording(QWidget *, VideoRecording *recording) override
    {
        asked << QStringLiteral("video options");
        *recording = recordingAnswer;
        return acceptRecording;
    }
};

// Watches the modal windows while an export runs: the progress dialog (cancelled once it shows
// a given number of frames done), and message boxes, answered with `answer` or OK.
class ExportWatcher : public QObject
{
public:
    int cancelAt = -1;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    GLWidget *view = nullptr;
    bool sawProgress = false;
    bool viewTickedWhileRecording = false;
    int cancelledAtValue = -1;
    QString lastLabel;
    QStringList titles, boxes;

    ExportWatcher()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
            sawProgress = true;
            lastLabel = progress->labelText();
            if (view && view->timer->isActive()) viewTickedWhileRecording = true;
            if (cancelAt >= 0 && cancelledAtValue < 0 && progress->value() >= cancelAt) {
                cancelledAtValue = progress->value();
                QPushButton *button = progress->findChild<QPushButton *>();
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            titles << box->windowTitle();
            boxes << box->text();
            QAbstractButton *button = box->button(answer) ? box->button(answer) : box->button(QMessageBox::Ok);
            if (button)
                button->click();
            else
                box->done(0);
        }
    }

private:
    QTimer timer;
};

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString psnrText(const testvideo::VideoPsnr &p)
{
    return QStringLiteral("PSNR of Y %1, Cb %2, Cr %3 dB").arg(p.y).arg(p.cb).arg(p.cr);
}

} // namespace

class TestVideoExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    std::unique_ptr<QTemporaryDir> out;
    MainWindow *w = nullptr;
    VideoDialogs *dialogs = nullptr;

    void startWindow()
    {
        delete w;
        w = new MainWindow;
        dialogs = new VideoDialogs;
        w->setDialogs(dialogs);
        w->resize(775, 627);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(w->glWidget->isValid());
        // Everything the view can show: traces, the ellipsoid, the two vectors.
        w->ui->Draw->setChecked(true);
        w->ui->Ell->setChecked(true);
        w->actionVectors->setChecked(true);
        w->glWidget->updateGL();
    }

    // The view's state, as exactly as it is kept.
    static QVector<double> state(const GLWidget *view)
    {
        QVector<double> s(view->bodyMatrix, view->bodyMatrix + 16);
        s << view->omegaX << view->omegaY << view->omegaZ;
        return s;
    }

    // The way the recording is to advance, done by hand: ticks of 1/240 s, each leaving its
    // trace point, as the live view's ticks do.
    static void advanceFrames(GLWidget *view, int frames)
    {
        for (int i = 0; i < frames * kTicksPerFrame; ++i) {
            view->makeCurrent();
            view->advanceMotion(kTick);
            view->recordTracePoints();
        }
    }

    QString exportVideo(const QString &name, ExportWatcher *watcher = nullptr)
    {
        dialogs->saveAnswer = out->filePath(name);
        std::unique_ptr<ExportWatcher> own;
        if (!watcher) own.reset(watcher = new ExportWatcher);
        watcher->view = w->glWidget;
        w->ui->actionExport_video->trigger();
        return dialogs->saveAnswer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testutil::prepareWindowFolders(
            home, work, "[Flip]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=4\nWz=0.1\nSpeed=1\niterPerFrame=50\n"));
    }

    void init()
    {
        out.reset(new QTemporaryDir);
        startWindow();
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        out.reset();
    }

    // 60 frames of the view's states 1/30 s apart: the first is the view as the export found it,
    // the last the state 59 frames on, advanced by hand in another window; afterwards the
    // stopped view stands at the state 60 frames on, to the last bit.
    void framesAreTheViewsStates()
    {
        // The reference first, in a window of its own.
        QImage last;
        QVector<double> after;
        {
            w->glWidget->renderImage(kSide, kSide); // what the export's first frame leaves on the traces
            advanceFrames(w->glWidget, kFps * 2 - 1);
            last = w->glWidget->renderImage(kSide, kSide);
            advanceFrames(w->glWidget, 1);
            after = state(w->glWidget);
        }
        startWindow();
        const QImage first = w->glWidget->renderImage(kSide, kSide);
        QVERIFY(!w->glWidget->timer->isActive());
        ExportWatcher watcher;
        const QString path = exportVideo(QStringLiteral("flip.mp4"), &watcher);
        QCOMPARE(dialogs->asked, (QStringList{"video options", "Export video | MP4 video *.mp4 (*.mp4)"}));
        QCOMPARE(dialogs->lastDir, home.path());
        QVERIFY(watcher.sawProgress);
        QVERIFY2(watcher.boxes.isEmpty(), qPrintable(watcher.boxes.join('\n')));
        QCOMPARE(filesIn(out->path()), QStringList{"flip.mp4"});
        QCOMPARE(w->messageLabel->text(), "<small>Written: " + path + "</small>");

        const testvideo::Decoded video = testvideo::decodeVideo(path);
        QVERIFY2(video.error.isEmpty(), qPrintable(video.error));
        QCOMPARE(video.codec, QStringLiteral("h264"));
        QCOMPARE(video.frames.size(), 2 * kFps);
        for (const QImage &frame : video.frames) QCOMPARE(frame.size(), QSize(kSide, kSide));
        const testvideo::VideoPsnr p0 = testvideo::videoPsnr(video.frames.first(), first);
        const testvideo::VideoPsnr p1 = testvideo::videoPsnr(video.frames.last(), last);
        QVERIFY2(p0.worst() >= 35, qPrintable(psnrText(p0)));
        QVERIFY2(p1.worst() >= 35, qPrintable(psnrText(p1)));
        // The motion is fast enough that one frame too many or too few would show.
        QVERIFY(testvideo::videoPsnr(video.frames.at(video.frames.size() - 2), last).worst() < 30);

        QVERIFY(!w->glWidget->timer->isActive());
        QCOMPARE(state(w->glWidget), after);
    }

    // Two recordings of the same state in the same format give the same frames.
    void recordingsRepeat_data()
    {
        QTest::addColumn<VideoFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::newRow("H.264") << VideoFormat::H264 << "a.mp4"
                               << "MP4 video *.mp4 (*.mp4)";
        QTest::newRow("VP9") << VideoFormat::Vp9 << "a.webm"
                             << "WebM video *.webm (*.webm)";
        QTest::newRow("GIF") << VideoFormat::Gif << "a.gif"
                             << "Animated GIF *.gif (*.gif)";
    }

    void recordingsRepeat()
    {
        QFETCH(VideoFormat, format);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QList<QImage> frames[2];
        for (QList<QImage> &f : frames) {
            startWindow();
            dialogs->recordingAnswer = twoSeconds(format);
            const QString path = exportVideo(name);
            QCOMPARE(dialogs->asked.last(), "Export video | " + filter);
            const testvideo::Decoded video = testvideo::decodeVideo(path);
            QVERIFY2(video.error.isEmpty(), qPrintable(video.error));
            QCOMPARE(video.frames.size(), 2 * kFps);
            f = video.frames;
            QVERIFY(QFile::remove(path));
        }
        for (int i = 0; i < frames[0].size(); ++i)
            QVERIFY2(frames[0][i] == frames[1][i], qPrintable(QStringLiteral("frame %1 differs").arg(i)));
    }

    // A running view stops ticking while it is recorded and runs on afterwards, from the state
    // the recording reached.
    void runningViewGoesOn()
    {
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(w->glWidget->timer->isActive());
        dialogs->recordingAnswer.seconds = 1;
        ExportWatcher watcher;
        exportVideo(QStringLiteral("running.mp4"), &watcher);
        QVERIFY(watcher.sawProgress);
        QVERIFY(!watcher.viewTickedWhileRecording);
        QVERIFY(w->glWidget->timer->isActive());
        QCOMPARE(w->glWidget->timeStep > 0, true);
        QCOMPARE(testvideo::decodeVideo(out->filePath("running.mp4")).frames.size(), kFps);
    }

    // The recording ticks as the timer does, so the live plot's record and the open phase
    // portrait are fed once per tick: 1 s at 30 fps is 240 ticks of 1/240 s, the last sample is
    // the motion where the recording left it, and the portrait's dot is its L.
    void recordingFeedsThePlotAndThePortrait()
    {
        w->poinsotControls->phasePortrait->trigger();
        PhasePortrait *portrait = w->poinsotControls->portrait;
        QVERIFY(portrait && QTest::qWaitForWindowExposed(portrait));
        w->LoadValues(); // a fresh record; once more, so that each view's tick is connected once
        QCOMPARE(w->motionRecord->size(), std::size_t(0));
        dialogs->recordingAnswer.seconds = 1;
        exportVideo(QStringLiteral("fed.mp4"));
        QCOMPARE(w->motionRecord->size(), std::size_t(kFps * kTicksPerFrame));
        const kvelta::MotionSample &last = w->motionRecord->at(w->motionRecord->size() - 1);
        QVERIFY(qAbs(last.t - 1.0) < 1e-12); // 240 additions of 1/240
        const GLWidget *v = w->glWidget;
        QCOMPARE(last.wy, v->omegaY / v->speed);
        const double L[3] = {v->Ix * v->omegaX, v->Iy * v->omegaY, v->Iz * v->omegaZ};
        const double n = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
        for (int i = 0; i < 3; ++i) QVERIFY(qAbs(portrait->current()[i] - L[i] / n) < 1e-12);
        QVERIFY(portrait->tail().size() > 1);
    }

    // A motion that blows up while it is recorded is not set going again afterwards.
    void unstableMotionStaysStopped()
    {
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        // Absurd values, set with no tick in between: the first step of the recording blows up.
        w->ui->speed->setValue(9999);
        w->ui->iterPerFrame->setValue(1);
        dialogs->recordingAnswer.seconds = 0.2;
        exportVideo(QStringLiteral("unstable.mp4"));
        QVERIFY(!w->glWidget->timer->isActive());
        QVERIFY(!w->statusTimer->isActive());
        QCOMPARE(
            w->messageLabel->text(),
            QStringLiteral("<small>The integration became unstable: lower Speed or raise Iterations/frame</small>"));
    }

    // Cancel in the progress dialog: no file, no temporary file, a word in the status line, and
    // the view as alive as before.
    void cancelLeavesNothing()
    {
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        dialogs->recordingAnswer.seconds = 20;
        ExportWatcher watcher;
        watcher.cancelAt = 3;
        const QString path = exportVideo(QStringLiteral("cancelled.webm"), &watcher);
        QVERIFY(watcher.cancelledAtValue >= 3);
        QVERIFY(watcher.boxes.isEmpty());
        QCOMPARE(filesIn(out->path()), QStringList());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(w->messageLabel->text(), QStringLiteral("<small>Video export cancelled</small>"));
        QVERIFY(w->glWidget->timer->isActive());
        QVERIFY(!w->glWidget->renderImage(64, 64).isNull());
        const QVector<double> before = state(w->glWidget);
        QTRY_VERIFY(state(w->glWidget) != before); // ticking again
    }

    // Failures are told in a warning box and leave nothing behind.
    void failureIsReported()
    {
        QVERIFY(testutil::writeAll(out->filePath("file"), "not a folder"));
        ExportWatcher watcher;
        const QString path = exportVideo(QStringLiteral("file/inside.mp4"), &watcher);
        QCOMPARE(watcher.titles, QStringList{"Warning"});
        QCOMPARE(watcher.boxes, QStringList{"Can't write to " + path + ": Not a directory"});
        QVERIFY(!watcher.sawProgress);
        QCOMPARE(filesIn(out->path()), QStringList{"file"});
        QVERIFY(!w->glWidget->renderImage(64, 64).isNull());
    }

    // The disk fills up in the middle of a recording: the encoding thread's failure stops it
    // at the next frame, with the reason in a warning, and the half-written file goes.
    void fullDiskWhileRecording()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() != 0) QSKIP("mounting a small tmpfs needs root");
#else
        QSKIP("tmpfs is a Unix file system");
#endif
        const QString small = out->filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(small));
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small}) != 0)
            QSKIP("mount -t tmpfs failed (no CAP_SYS_ADMIN in this container?)");
        struct Unmount {
            QString path;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
        } unmount{small};
        dialogs->recordingAnswer = twoSeconds(VideoFormat::Gif);
        ExportWatcher watcher;
        const QString path = exportVideo(QStringLiteral("small/full.gif"), &watcher);
        QVERIFY(watcher.sawProgress);
        QCOMPARE(watcher.boxes, QStringList{"Can't write to " + path + ": No space left on device"});
        QCOMPARE(filesIn(small), QStringList());
        QVERIFY(!w->glWidget->renderImage(64, 64).isNull());
    }

    // The extension follows the format when the name lacks it; an existing file is replaced
    // only when the user says so.
    void extensionAndReplace()
    {
        dialogs->recordingAnswer = twoSeconds(VideoFormat::Gif);
        dialogs->recordingAnswer.seconds = 0.1;
        exportVideo(QStringLiteral("clip"));
        QCOMPARE(filesIn(out->path()), QStringList{"clip.gif"});
        const QByteArray gif = testutil::readAll(out->filePath("clip.gif"));

        dialogs->recordingAnswer.format = VideoFormat::H264;
        QVERIFY(testutil::writeAll(out->filePath("clip.mp4"), "keep me"));
        {
            ExportWatcher keep;
            keep.answer = QMessageBox::No;
            exportVideo(QStringLiteral("clip"), &keep);
            QCOMPARE(keep.titles, QStringList{"Replace file"});
            QCOMPARE(keep.boxes,
                     QStringList{out->filePath("clip.mp4") + " already exists.\nDo you want to replace it?"});
            QVERIFY(!keep.sawProgress);
            QCOMPARE(testutil::readAll(out->filePath("clip.mp4")), QByteArray("keep me"));
        }
        {
            ExportWatcher replace;
            replace.answer = QMessageBox::Yes;
            exportVideo(QStringLiteral("clip"), &replace);
            QCOMPARE(replace.boxes.size(), 1);
        }
        QCOMPARE(testvideo::decodeVideo(out->filePath("clip.mp4")).frames.size(), 3);
        QCOMPARE(filesIn(out->path()), (QStringList{"clip.gif", "clip.mp4"}));
        QCOMPARE(testutil::readAll(out->filePath("clip.gif")), gif);

        // Cancelled options: no file dialog.
        dialogs->asked.clear();
        dialogs->acceptRecording = false;
        w->ui->actionExport_video->trigger();
        QCOMPARE(dialogs->asked, QStringList{"video options"});
    }

    // The options dialog itself: what it offers and what it gives back.
    void optionsDialog()
    {
        VideoExportDialog dialog;
        const VideoRecording r = dialog.recording();
        QCOMPARE(r.seconds, 20.0);
        QCOMPARE(r.framesPerSecond, 30);
        QCOMPARE(r.side, 720);
        QCOMPARE(r.format, VideoFormat::H264);
        auto *fps = dialog.findChild<QComboBox *>("framesPerSecond");
        auto *format = dialog.findChild<QComboBox *>("format");
        auto *side = dialog.findChild<QSpinBox *>("side");
        auto *summary = dialog.findChild<QLabel *>("summary");
        QVERIFY(fps && format && side && summary);
        QCOMPARE(summary->text(), QStringLiteral("Frames: 600"));
        QCOMPARE(side->minimum(), 480);
        QCOMPARE(side->maximum(), 2160);
        QCOMPARE(format->count(), 3);
        QCOMPARE(format->itemText(2), QStringLiteral("Animated GIF"));

        // A GIF plays at most 50 frames a second.
        fps->setCurrentIndex(3);
        QCOMPARE(dialog.recording().framesPerSecond, 60);
        format->setCurrentIndex(2);
        QCOMPARE(dialog.recording().framesPerSecond, 50);
        auto *model = qobject_cast<QStandardItemModel *>(fps->model());
        QVERIFY(!model->item(3)->isEnabled());
        format->setCurrentIndex(0);
        QVERIFY(model->item(3)->isEnabled());

        // Odd sides become even; what is set comes back.
        side->setValue(1001);
        QMetaObject::invokeMethod(side, "editingFinished");
        QCOMPARE(side->value(), 1002);
        VideoRecording s;
        s.seconds = 3.5;
        s.framesPerSecond = 25;
        s.side = 1080;
        s.format = VideoFormat::Vp9;
        dialog.setRecording(s);
        const VideoRecording back = dialog.recording();
        QCOMPARE(back.seconds, 3.5);
        QCOMPARE(back.framesPerSecond, 25);
        QCOMPARE(back.side, 1080);
        QCOMPARE(back.format, VideoFormat::Vp9);
        QCOMPARE(summary->text(), QStringLiteral("Frames: 88"));
    }
};

QTEST_MAIN(TestVideoExport)
#include "tst_videoexport.moc"
