// SPDX-License-Identifier: GPL-3.0-or-later
#include "videorecorder.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#include "glwidget.h"
#include "glwidget_p.h"

namespace kvelta {

int recordingFrameCount(double seconds, int framesPerSecond)
{
    const double n = std::round(seconds * framesPerSecond);
    return n >= 1 && n < 1e9 ? int(n) : 1;
}

RecordingTicks recordingTicks(int framesPerSecond, double liveTickSeconds)
{
    const double frame = 1.0 / framesPerSecond;
    const int perFrame = std::max(1, int(std::lround(frame / liveTickSeconds)));
    return {perFrame, 1.0 / (double(framesPerSecond) * perFrame)};
}

VideoOptions VideoRecorder::encoderOptions(const VideoRecording &recording)
{
    VideoOptions options;
    options.format = recording.format;
    options.width = options.height = recording.side;
    options.framesPerSecond = recording.framesPerSecond;
    return options;
}

VideoRecorder::VideoRecorder(GLWidget *v) : view(v) {}

VideoRecorder::~VideoRecorder()
{
    cancel();
}

bool VideoRecorder::open(const QString &fileName, const VideoRecording &r)
{
    cancel();
    error.clear();
    recording = r;
    frames = recordingFrameCount(r.seconds, r.framesPerSecond);
    done = 0;
    ticks = recordingTicks(r.framesPerSecond, view::kTickMs / 1000.0);
    if (!encoder.open(fileName, encoderOptions(r))) {
        error = encoder.errorString();
        return false;
    }
    // The plot samples at every tick by the view's tick length: while recording, the recording's.
    liveTimeStep = view->timeStep;
    view->timeStep = ticks.seconds;
    active = true;
    return true;
}

void VideoRecorder::advanceOneFrame()
{
    for (int t = 0; t < ticks.perFrame; ++t) {
        view->makeCurrent();
        view->advanceMotion(ticks.seconds);
        if (view->afterTick) view->afterTick();
        // Each tick leaves its point on the traces, as each tick's paint does on screen; the
        // last one is left by the next frame's rendering (or the view's next paint).
        if (t + 1 < ticks.perFrame) view->recordTracePoints();
    }
}

bool VideoRecorder::recordFrame()
{
    if (!active || done >= frames) return false;
    const int side = recording.side;
    const QImage image = view->renderImage(side, side);
    if (image.isNull() || image.width() != side || image.height() != side) {
        error = tr("Can't render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver's limits.")
                    .arg(side);
        cancel();
        return false;
    }
    if (!encoder.addFrame(image)) {
        error = encoder.errorString();
        cancel();
        return false;
    }
    ++done;
    advanceOneFrame();
    return true;
}

bool VideoRecorder::finish()
{
    if (!active || done < frames) return false;
    restoreView();
    if (!encoder.finish()) {
        error = encoder.errorString();
        return false;
    }
    return true;
}

void VideoRecorder::cancel()
{
    restoreView();
    encoder.cancel();
}

void VideoRecorder::restoreView()
{
    if (!active) return;
    view->timeStep = liveTimeStep;
    active = false;
}

int VideoRecorder::framesDone() const
{
    return done;
}

int VideoRecorder::frameCount() const
{
    return frames;
}

bool VideoRecorder::isOpen() const
{
    return active;
}

QString VideoRecorder::errorString() const
{
    return error;
}

} // namespace kvelta
