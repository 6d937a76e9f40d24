// SPDX-License-Identifier: GPL-3.0-or-later
// File → Export video…: the options, the file name and the recording with its progress dialog.
#include "mainwindow.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include "exportpath.h"
#include "glwidget.h"
#include "replaycontroller.h"
#include "videoexportdialog.h"
#include "videorecorder.h"

using kvelta::VideoEncoder;
using kvelta::VideoFormat;
using kvelta::VideoRecording;

namespace {

// The options chosen last, offered again by the next export.
VideoRecording &lastRecording()
{
    static VideoRecording recording;
    return recording;
}

QString fileFilter(VideoFormat format)
{
    switch (format) {
    case VideoFormat::H264: return MainWindow::tr("MP4 video *.mp4 (*.mp4)");
    case VideoFormat::Vp9: return MainWindow::tr("WebM video *.webm (*.webm)");
    case VideoFormat::Gif: break;
    }
    return MainWindow::tr("Animated GIF *.gif (*.gif)");
}

// m:ss, or h:mm:ss from an hour on.
QString clockText(qint64 seconds)
{
    const QString mmss = QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600) return mmss;
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(mmss.rightJustified(5, QLatin1Char('0')));
}

} // namespace

bool MainWindow::Dialogs::videoRecording(QWidget *parent, VideoRecording *recording)
{
    VideoExportDialog dialog(parent);
    dialog.setRecording(*recording);
    if (dialog.exec() != QDialog::Accepted) return false;
    *recording = dialog.recording();
    return true;
}

void MainWindow::on_actionExport_video_triggered()
{
    VideoRecording recording = lastRecording();
    // A replay's video runs to the toss's end at the slow motion chosen; the simulation's own
    // length stays the one offered next time.
    const bool replaying = isReplaying();
    if (replaying) recording.seconds = replay->remaining() / replay->rate();
    if (!dialogs->videoRecording(this, &recording)) return;
    const double simulationSeconds = lastRecording().seconds;
    lastRecording() = recording;
    if (replaying) lastRecording().seconds = simulationSeconds;
    const QString missing = VideoEncoder::missingEncoder(recording.format);
    if (!missing.isEmpty()) {
        warn(missing);
        return;
    }
    const QString ext = VideoEncoder::extension(recording.format);
    QString path =
        askSaveFile(this, QStringLiteral("video"), tr("Export video"), homePath, fileFilter(recording.format));
    if (path.isEmpty()) return;
    if (!kvelta::mayReplace(this, path, kvelta::withExtension(path, ext))) return;
    path = kvelta::withExtension(path, ext);

    // The live view stands still while it is recorded, then goes on from the state reached.
    const bool viewWasRunning = glWidget->timer->isActive();
    const bool statusWasRunning = statusTimer->isActive();
    glWidget->pause();
    statusTimer->stop();
    // A motion that blows up while it is recorded stops there (the status line says why) and
    // is not set going again afterwards.
    bool unstable = false;
    const QMetaObject::Connection watch =
        connect(glWidget, &GLWidget::integrationUnstable, this, [&unstable] { unstable = true; });

    kvelta::VideoRecorder recorder(glWidget);
    bool ok = recorder.open(path, recording);
    bool cancelled = false;
    if (ok) {
        const int frames = recorder.frameCount();
        QProgressDialog progress(tr("Frame %1 of %2").arg(0).arg(frames), tr("Cancel"), 0, frames, this);
        progress.setWindowTitle(tr("Export video"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setValue(0);
        QElapsedTimer clock;
        clock.start();
        // Cancel is seen after every frame: a cancelled recording stops within one.
        while (recorder.framesDone() < frames) {
            ok = recorder.recordFrame();
            if (!ok) break;
            const int done = recorder.framesDone();
            const qint64 left = (clock.elapsed() * (frames - done) / done + 999) / 1000;
            progress.setLabelText(tr("Frame %1 of %2, %3 left").arg(done).arg(frames).arg(clockText(left)));
            progress.setValue(done);
            if (progress.wasCanceled()) {
                cancelled = true;
                recorder.cancel();
                break;
            }
        }
        if (ok && !cancelled) ok = recorder.finish();
    }
    if (!ok)
        warn(recorder.errorString());
    else if (!cancelled && !unstable) // the unstable motion's message stays: the video shows it
        sayWritten(path);
    if (cancelled)
        messageLabel->setText(QLatin1String("<small>") + tr("Video export cancelled") + QLatin1String("</small>"));

    disconnect(watch);
    if (viewWasRunning && !unstable) glWidget->animate();
    if (statusWasRunning && !unstable) statusTimer->start();
    glWidget->updateGL();
}
