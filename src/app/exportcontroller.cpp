// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportcontroller.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProgressDialog>
#include <QTimer>

#include "atomicsave.h"
#include "exportpath.h"
#include "glwidget.h"
#include "videorecorder.h"

using kvelta::VideoEncoder;
using kvelta::VideoFormat;
using kvelta::VideoRecording;

// The texts keep the window's translation context: they are the window's File menu's.

namespace {

// Widest image the export offers: a square of 20000 pixels is 1.6 GB of RGBA, about the most an
// off-screen render can be asked for.
const int kMaxExportSidePx = 20000;

// The options chosen last, offered again by the next export.
VideoRecording &lastRecording()
{
    // Made with the default options at the first call and shared by all exports until the program
    // ends. The caller gets a reference, so exportVideo() can assign to it.
    static VideoRecording recording;
    return recording;
}

QString fileFilter(VideoFormat format)
{
    // The switch has no default, so a compiler can warn when a format is added. Gif leaves it for
    // the return below, which every path through the function needs.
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
    // 75 seconds give "1:15" and 5 give "0:05". For 3725 the minutes wrap to 2, giving "2:05",
    // which is padded to "02:05" below and becomes "1:02:05".
    const QString mmss = QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600) return mmss;
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(mmss.rightJustified(5, QLatin1Char('0')));
}

} // namespace

// shownView and windowDialogs are bound as references to pointers, so the caller must pass
// variables of exactly these types that outlive this object; a temporary would leave them
// dangling. The owner is also the QObject parent and deletes the controller.
ExportController::ExportController(QWidget *owner, GLWidget *const &shownView,
                                   MainWindow::Dialogs *const &windowDialogs, QTimer *timer, AskSaveFile ask,
                                   const QString &home)
    : QObject(owner), window(owner), view(shownView), dialogs(windowDialogs), statusTimer(timer),
      askSaveFile(std::move(ask)), homePath(home)
{}

// Renders before it asks for a file name, so that a size that can't be drawn is reported before
// the user has picked one. The image is a square, with the view's width offered as its side.
void ExportController::exportImage()
{
    bool ok = false;
    const int w = dialogs->getInt(window, MainWindow::tr("Export options"), MainWindow::tr("Width in pixels:"),
                                  view->width(), 1, kMaxExportSidePx, 10, &ok);
    if (!ok) return;
    const QImage image = view->renderImage(w, w);
    if (image.isNull() || image.width() != w || image.height() != w) {
        emit warning(
            MainWindow::tr(
                "Can't render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver's limits.")
                .arg(w));
        return;
    }
    QString path = askSaveFile(window, QStringLiteral("image"), MainWindow::tr("Export as image"), homePath,
                               MainWindow::tr("Images *.png (*.png)"));
    if (path.isEmpty()) return;
    // Must come before path is overwritten: mayReplace() compares the name as chosen with the
    // extended one and asks nothing when they are equal.
    if (!kvelta::mayReplace(window, path, kvelta::withExtension(path, QStringLiteral("png")))) return;
    path = kvelta::withExtension(path, QStringLiteral("png"));
    if (!kvelta::saveAtomically(path, [&image](QIODevice &file) { return image.save(&file, "PNG"); }))
        emit warning(MainWindow::tr("Can't write to ") + path);
    else
        emit written(path);
}

void ExportController::exportLines()
{
    // Both checks on what is drawn come before the file dialog, so nobody is asked to name a file
    // that would hold no lines.
    if (!view->drawLines) {
        emit warning(MainWindow::tr("Nothing to export"));
        return;
    }
    if (!view->drawX && !view->drawY && !view->drawZ) return;
    QString path = askSaveFile(window, QStringLiteral("lines"), MainWindow::tr("Export lines as OBJ"), homePath,
                               MainWindow::tr("3D Objects *.obj (*.obj);;All files (*.*)"));
    if (path.isEmpty()) return;
    if (!kvelta::mayReplace(window, path, kvelta::withExtension(path, QStringLiteral("obj")))) return;
    path = kvelta::withExtension(path, QStringLiteral("obj"));
    if (view->saveLineToOBJ(path)) emit written(path);
}

// Up to the file name, each early return leaves the view untouched. Once the timers are stopped
// there is none: every outcome has to reach the end, where they are set going again.
void ExportController::exportVideo(double replaySeconds)
{
    // A copy, so that a dialog that is turned down leaves the remembered options as they were.
    VideoRecording recording = lastRecording();
    if (replaySeconds > 0) recording.seconds = replaySeconds;
    if (!dialogs->videoRecording(window, &recording)) return;
    // With 20 s remembered and a replay of 5 s, the dialog offers 5. If the user picks 6 and
    // another format, the format is remembered but the length goes back to 20.
    const double simulationSeconds = lastRecording().seconds;
    lastRecording() = recording;
    if (replaySeconds > 0) lastRecording().seconds = simulationSeconds;
    const QString missing = VideoEncoder::missingEncoder(recording.format);
    if (!missing.isEmpty()) {
        emit warning(missing);
        return;
    }
    const QString ext = VideoEncoder::extension(recording.format);
    QString path = askSaveFile(window, QStringLiteral("video"), MainWindow::tr("Export video"), homePath,
                               fileFilter(recording.format));
    if (path.isEmpty()) return;
    if (!kvelta::mayReplace(window, path, kvelta::withExtension(path, ext))) return;
    path = kvelta::withExtension(path, ext);

    // The live view stands still while it is recorded, then goes on from the state reached.
    const bool viewWasRunning = view->timer->isActive();
    // Both states are noted before anything is stopped, so a view the user had paused stays paused
    // afterwards.
    const bool statusWasRunning = statusTimer->isActive();
    view->pause();
    statusTimer->stop();
    // A motion that blows up while it is recorded stops there (the status line says why) and
    // is not set going again afterwards.
    bool unstable = false;
    // The lambda writes to a local variable by reference, so the connection must be cut before
    // this function returns.
    const QMetaObject::Connection watch =
        connect(view, &GLWidget::integrationUnstable, this, [&unstable] { unstable = true; });

    kvelta::VideoRecorder recorder(view);
    bool ok = recorder.open(path, recording);
    bool cancelled = false;
    if (ok) {
        const int frames = recorder.frameCount();
        QProgressDialog progress(MainWindow::tr("Frame %1 of %2").arg(0).arg(frames), MainWindow::tr("Cancel"), 0,
                                 frames, window);
        progress.setWindowTitle(MainWindow::tr("Export video"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        // By default the dialog resets and hides itself at its maximum. It has to stay up, since
        // finish() still runs after the last frame.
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
            // The time per frame so far times the frames left, rounded up to seconds: 6000 ms for
            // 30 of 120 frames gives 18000 ms, so 18 s. It needs done to be at least 1, hence its
            // place after a successful recordFrame().
            const qint64 left = (clock.elapsed() * (frames - done) / done + 999) / 1000;
            progress.setLabelText(MainWindow::tr("Frame %1 of %2, %3 left").arg(done).arg(frames).arg(clockText(left)));
            // For a modal dialog setValue() also processes events, which lets a click on Cancel
            // reach the test below.
            progress.setValue(done);
            if (progress.wasCanceled()) {
                cancelled = true;
                // ok stays true here: a cancelled recording is no error, so it skips finish() and
                // ends in the status line instead of a warning.
                recorder.cancel();
                break;
            }
        }
        if (ok && !cancelled) ok = recorder.finish();
    }
    if (!ok)
        emit warning(recorder.errorString());
    else if (!cancelled && !unstable) // the unstable motion's message stays: the video shows it
        emit written(path);
    if (cancelled)
        emit status(QLatin1String("<small>") + MainWindow::tr("Video export cancelled") + QLatin1String("</small>"));

    disconnect(watch);
    if (viewWasRunning && !unstable) view->animate();
    if (statusWasRunning && !unstable) statusTimer->start();
    // Draws the state reached at once, also when the view isn't set going again.
    view->updateGL();
}

// Only asks: the caller supplies the fallback folder, adds any extension and writes the file.
QString ExportController::askCsvFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return askSaveFile(parent, QStringLiteral("csv"), caption, dir, filter);
}
