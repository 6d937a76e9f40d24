// SPDX-License-Identifier: GPL-3.0-or-later
// Recording the view's motion as a video, frame-exact: each frame is the view rendered off screen
// as the image export renders it, and between frames the motion advances by exactly 1/fps of
// simulated time, in ticks like the live view's, whatever the machine. The frames are encoded in
// a thread of their own while the next ones are rendered.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

#include "videoencoder.h"

class GLWidget;

namespace kvelta {

struct VideoRecording {
    double seconds = 20; // simulated time the video covers
    int framesPerSecond = 30;
    int side = 720; // the frames are squares of side × side pixels
    VideoFormat format = VideoFormat::H264;
};

// The frames of a recording: seconds × fps, rounded, at least one.
int recordingFrameCount(double seconds, int framesPerSecond);

// How a recording advances from one frame to the next: in the whole number of equal ticks that
// comes closest to the live view's tick, each with the live view's sub-steps, so that the motion
// is integrated as finely as on screen (a tick of 1/240 s at 30 and 60 fps, 1/250 s at 25 and 50).
struct RecordingTicks {
    int perFrame;
    double seconds; // of one tick: 1 / (fps × perFrame)
};
RecordingTicks recordingTicks(int framesPerSecond, double liveTickSeconds);

class VideoRecorder
{
    Q_DECLARE_TR_FUNCTIONS(VideoRecorder)

public:
    explicit VideoRecorder(GLWidget *view);
    // An unfinished recording is cancelled.
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder &) = delete;
    VideoRecorder &operator=(const VideoRecorder &) = delete;

    // Starts the video file; the first frame will show the view's present state. The view must
    // not tick on its own until finish() or cancel().
    bool open(const QString &fileName, const VideoRecording &recording);
    // Renders and encodes the present state, then advances the motion to the next frame's.
    // After the last frame the view stands at the end of the recorded time.
    bool recordFrame();
    // Writes the rest of the file once every frame is recorded (earlier it fails).
    bool finish();
    // Drops the file; the view stays in the state reached. The frame being encoded is the last.
    void cancel();

    int framesDone() const;
    int frameCount() const;
    bool isOpen() const;
    // What went wrong, as a sentence for the user.
    QString errorString() const;

    // The encoder's options for this recording, for measurements that use the encoder alone.
    static VideoOptions encoderOptions(const VideoRecording &recording);

private:
    struct Encoding;
    void advanceOneFrame();
    void restoreView();
    void stopEncoding(bool drain);

    GLWidget *view;
    VideoEncoder encoder;
    std::unique_ptr<Encoding> encoding; // the encoder's thread and its queue, while recording
    VideoRecording recording;
    RecordingTicks ticks{1, 0};
    int frames = 0, done = 0;
    double liveTimeStep = 0; // the view's own tick length, put back afterwards
    bool active = false;
    QString error;
};

} // namespace kvelta
