// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a video from QImage frames with FFmpeg's libraries: H.264 (libx264), VP9 (libvpx) or an
// animated GIF. The file appears under its name only once it is complete; until then the frames
// go to a hidden temporary file beside it, which a failure or a cancel removes.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <memory>

namespace kvelta {

enum class VideoFormat { H264, Vp9, Gif };

struct VideoOptions {
    VideoFormat format = VideoFormat::H264;
    int width = 0; // H.264 and VP9 store colour at half resolution: both sides must be even
    int height = 0;
    int framesPerSecond = 30;
    // FFmpeg's name of the encoder; empty for the format's own (libx264, libvpx-vp9, gif).
    QString encoderName;
    // Encoder threads; the machines kvelta runs on have a few cores to spare while it records.
    int threads = 2;
};

// A GIF is drawn from a fixed palette of 6 red × 7 green × 6 blue levels, each pixel taking the
// nearest level in each channel without dithering: every channel of a decoded GIF frame lies
// within this many steps (of 255) of the picture it was made from (half the widest level gap, 51).
constexpr int kGifMaxChannelError = 25;

class VideoEncoder
{
    Q_DECLARE_TR_FUNCTIONS(VideoEncoder)

public:
    VideoEncoder();
    // An unfinished video is cancelled: nothing is left on disk.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // The format a file name asks for by its extension (mp4, webm, gif in any case); false for
    // any other name.
    static bool formatForFileName(const QString &fileName, VideoFormat *format);
    // The usual extension of the format, without the dot: "mp4", "webm", "gif".
    static QString extension(VideoFormat format);
    // Empty when the format's encoder (or the one named) is present on this system, otherwise the
    // message open() would give.
    static QString missingEncoder(VideoFormat format, const QString &encoderName = QString());

    // Starts a video to be saved as fileName. The container follows the file's extension (one
    // FFmpeg knows and that can hold the format, e.g. .mkv for VP9), else the format's own. An
    // existing file of that name is replaced only by finish(). False with errorString() set when
    // the encoder is missing, the options are unusable or the folder can't be written.
    bool open(const QString &fileName, const VideoOptions &options);
    // Encodes one frame of exactly the opened size (any QImage format; its alpha is ignored).
    bool addFrame(const QImage &frame);
    // Writes the rest and puts the file in place.
    bool finish();
    // Drops the video; the temporary file goes, a file that was there before stays.
    void cancel();

    bool isOpen() const;
    int framesAdded() const;
    // What went wrong, as a sentence for the user; empty after success.
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kvelta
