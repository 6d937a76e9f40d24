// SPDX-License-Identifier: GPL-3.0-or-later
#include "videorecorder.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

// Frames rendered but not yet encoded: enough to keep both sides busy, few enough that a
// 2160 px recording holds at most a few tens of megabytes of them.
const std::size_t kQueuedFrames = 2;

// The encoder works in a thread of its own, so that rendering the next frame (mostly one core
// with software GL) and encoding this one (the colour conversion and the encoder's own threads)
// overlap. Only that thread touches the encoder between open() and finish() or cancel().
struct VideoRecorder::Encoding {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QImage> queue; // the front one is being encoded
    bool closing = false;     // no more frames: encode what is queued, then end
    bool aborting = false;    // end after the frame in hand
    bool failed = false;      // the encoder failed and has removed its file; error says why
    QString error;
    std::thread thread;

    void run(VideoEncoder &encoder)
    {
        for (;;) {
            QImage frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return aborting || closing || !queue.empty(); });
                if (aborting || queue.empty()) return;
                frame = queue.front();
            }
            const bool ok = encoder.addFrame(frame);
            std::lock_guard<std::mutex> lock(mutex);
            queue.pop_front();
            if (!ok) {
                failed = true;
                error = encoder.errorString();
            }
            changed.notify_all();
            if (!ok) return;
        }
    }
};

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
    encoding.reset(new Encoding);
    encoding->thread = std::thread([this] { encoding->run(encoder); });
    return true;
}

// Ends the encoder's thread: after the queued frames (drain), or after the frame in hand.
void VideoRecorder::stopEncoding(bool drain)
{
    if (!encoding) return;
    {
        std::lock_guard<std::mutex> lock(encoding->mutex);
        (drain ? encoding->closing : encoding->aborting) = true;
    }
    encoding->changed.notify_all();
    encoding->thread.join();
}

void VideoRecorder::advanceOneFrame()
{
    for (int t = 0; t < ticks.perFrame; ++t) {
        view->advanceTick(ticks.seconds);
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
    QString failure;
    {
        std::unique_lock<std::mutex> lock(encoding->mutex);
        encoding->changed.wait(lock, [this] { return encoding->failed || encoding->queue.size() < kQueuedFrames; });
        if (encoding->failed)
            failure = encoding->error;
        else
            encoding->queue.push_back(image);
    }
    if (!failure.isEmpty()) {
        error = failure;
        cancel();
        return false;
    }
    encoding->changed.notify_all();
    ++done;
    advanceOneFrame();
    return true;
}

bool VideoRecorder::finish()
{
    if (!active || done < frames) return false;
    restoreView();
    stopEncoding(true);
    const bool failed = encoding->failed;
    if (failed) error = encoding->error;
    encoding.reset();
    if (failed) {
        encoder.cancel();
        return false;
    }
    if (!encoder.finish()) {
        error = encoder.errorString();
        return false;
    }
    return true;
}

void VideoRecorder::cancel()
{
    restoreView();
    stopEncoding(false);
    encoding.reset();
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
