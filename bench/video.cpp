// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QImage>
#include <QString>

#include <vector>

#include "glwidget.h"
#include "videorecorder.h"

#include "benchcommon.h"

namespace bench {

// ---- 7. video export -----------------------------------------------------------------------

namespace {

const int kVideoSide = 720;
const int kVideoFps = 30;
const int kVideoFrames = 150; // five seconds

kvelta::VideoRecording videoRecording(kvelta::VideoFormat format, int frames)
{
    kvelta::VideoRecording r;
    r.seconds = double(frames) / kVideoFps;
    r.framesPerSecond = kVideoFps;
    r.side = kVideoSide;
    r.format = format;
    return r;
}

// The frames of a recording without the encoder: rendered off screen and the motion advanced
// between them exactly as the recorder does. Wall time; -1 when a frame could not be rendered.
double renderOnlyNs(GLWidget *view, int frames)
{
    const kvelta::RecordingTicks ticks = kvelta::recordingTicks(kVideoFps, 0.004);
    const long long t0 = nowNs();
    for (int i = 0; i < frames; ++i) {
        if (view->renderImage(kVideoSide, kVideoSide).isNull()) return -1;
        for (int t = 0; t < ticks.perFrame; ++t) {
            view->makeCurrent();
            view->advanceMotion(ticks.seconds);
            if (t + 1 < ticks.perFrame) view->recordTracePoints();
        }
    }
    return double(nowNs() - t0);
}

// A whole export through the recorder, file closed and in place. Wall time: the encoder works in
// threads of its own beside the rendering. -1 on failure.
double recordNs(GLWidget *view, const QString &path, kvelta::VideoFormat format, int frames)
{
    kvelta::VideoRecorder recorder(view);
    const long long t0 = nowNs();
    if (!recorder.open(path, videoRecording(format, frames))) return -1;
    while (recorder.framesDone() < recorder.frameCount())
        if (!recorder.recordFrame()) return -1;
    if (!recorder.finish()) return -1;
    const double ns = double(nowNs() - t0);
    QFile::remove(path);
    return ns;
}

QString fpsText(double ns, int frames)
{
    return num(frames / (ns / 1e9), 1) + " frames/s";
}

} // namespace

void benchVideo(GLWidget *view, const QString &tmp)
{
    // Everything shown, traces recording, as a user would film the flip.
    view->drawLines = true;
    view->drawVectors = true;
    const QString mp4 = tmp + QStringLiteral("/bench.mp4");

    progress("video: warming up the off-screen rendering");
    renderOnlyNs(view, 10);
    // The program as it stands before an export, then the peak of a first export on top of it.
    const long long before = statusKb("VmRSS");
    const bool peakReset = resetPeakRss();
    progress("video: first export (memory)");
    const double firstNs = recordNs(view, mp4, kvelta::VideoFormat::H264, kVideoFrames);
    const long long peak = statusKb("VmHWM");

    std::vector<double> renderNs, exportNs;
    for (int rep = 0; rep < 3; ++rep) {
        progress("video: run %d of 3", rep + 1);
        // Alternating, so that neither side always follows the other.
        if (rep % 2) renderNs.push_back(renderOnlyNs(view, kVideoFrames));
        exportNs.push_back(recordNs(view, mp4, kvelta::VideoFormat::H264, kVideoFrames));
        if (rep % 2 == 0) renderNs.push_back(renderOnlyNs(view, kVideoFrames));
    }
    const double r = median(renderNs), e = median(exportNs);
    const bool ok = firstNs > 0 && r > 0 && e > 0;
    const double fr = kVideoFrames / (r / 1e9), fe = kVideoFrames / (e / 1e9);
    addRow("9a", "video export, 720 px H.264, 150 frames, everything shown",
           ok ? fpsText(e, kVideoFrames) : QStringLiteral("failed"),
           fpsText(r, kVideoFrames) + " (the same frames rendered off screen, not encoded)", ratioText(fe, fr),
           "≥ 0.8×", verdict(ok && fe >= 0.8 * fr));
    const bool memOk = peakReset && before > 0 && peak > 0;
    addRow("9b", "peak resident memory during a 720 px H.264 export",
           memOk ? num(peak / 1024.0, 1) + " MB" : QStringLiteral("unreadable"),
           num(before / 1024.0, 1) + " MB (the process before the export)", ratioText(double(peak), double(before)),
           "≤ 1.3×", verdict(memOk && peak <= 1.3 * before));

    // The other two formats, for the time a user waits.
    progress("video: VP9 and GIF");
    const int shortFrames = 60;
    const double vp9 = recordNs(view, tmp + QStringLiteral("/bench.webm"), kvelta::VideoFormat::Vp9, shortFrames);
    const double gif = recordNs(view, tmp + QStringLiteral("/bench.gif"), kvelta::VideoFormat::Gif, shortFrames);
    const double r60 = renderOnlyNs(view, shortFrames);
    addRow("9c", "video export, 720 px VP9, 60 frames", vp9 > 0 ? fpsText(vp9, shortFrames) : QStringLiteral("failed"),
           fpsText(r60, shortFrames) + " (rendered, not encoded)", ratioText(r60, vp9), "report", "report");
    addRow("9d", "video export, 720 px GIF, 60 frames", gif > 0 ? fpsText(gif, shortFrames) : QStringLiteral("failed"),
           fpsText(r60, shortFrames) + " (rendered, not encoded)", ratioText(r60, gif), "report", "report");
    view->drawLines = false;
    view->drawVectors = false;
}

} // namespace bench
