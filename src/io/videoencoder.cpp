// SPDX-License-Identifier: GPL-3.0-or-later
#include "videoencoder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kvelta {

namespace {

struct FormatInfo {
    const char *label;   // the codec as the user knows it
    const char *encoder; // FFmpeg's encoder
    const char *muxer;   // the container when the file name names none
    const char *extension;
};

FormatInfo formatInfo(VideoFormat format)
{
    switch (format) {
    case VideoFormat::H264: return {"H.264", "libx264", "mp4", "mp4"};
    case VideoFormat::Vp9: return {"VP9", "libvpx-vp9", "webm", "webm"};
    case VideoFormat::Gif: break;
    }
    return {"GIF", "gif", "gif", "gif"};
}

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

const AVCodec *findEncoder(VideoFormat format, const QString &encoderName)
{
    const QByteArray name = encoderName.isEmpty() ? QByteArray(formatInfo(format).encoder) : encoderName.toUtf8();
    const AVCodec *codec = avcodec_find_encoder_by_name(name.constData());
    return codec && codec->type == AVMEDIA_TYPE_VIDEO ? codec : nullptr;
}

// The GIF palette: 6 × 7 × 6 levels, green finest since the eye resolves it best; 252 entries.
constexpr int kRedLevels = 6, kGreenLevels = 7, kBlueLevels = 6;

int nearestLevel(int value, int levels)
{
    return (value * (levels - 1) + 127) / 255;
}
int levelValue(int level, int levels)
{
    return (level * 255 + (levels - 1) / 2) / (levels - 1);
}

struct GifPalette {
    std::array<uint32_t, 256> colours{};             // 0xAARRGGBB, as FFmpeg's PAL8 wants them
    std::array<uint8_t, 256> red{}, green{}, blue{}; // a channel value → its share of the index
    GifPalette()
    {
        colours.fill(0xff000000u);
        for (int r = 0; r < kRedLevels; ++r)
            for (int g = 0; g < kGreenLevels; ++g)
                for (int b = 0; b < kBlueLevels; ++b)
                    colours[std::size_t((r * kGreenLevels + g) * kBlueLevels + b)] =
                        0xff000000u | uint32_t(levelValue(r, kRedLevels)) << 16
                        | uint32_t(levelValue(g, kGreenLevels)) << 8 | uint32_t(levelValue(b, kBlueLevels));
        for (int v = 0; v < 256; ++v) {
            red[std::size_t(v)] = uint8_t(nearestLevel(v, kRedLevels) * kGreenLevels * kBlueLevels);
            green[std::size_t(v)] = uint8_t(nearestLevel(v, kGreenLevels) * kBlueLevels);
            blue[std::size_t(v)] = uint8_t(nearestLevel(v, kBlueLevels));
        }
    }
};

const GifPalette &gifPalette()
{
    static const GifPalette palette;
    return palette;
}

// Renames over an existing file in one step, as far as the system allows.
bool replaceFile(const QString &from, const QString &to, QString *reason)
{
    std::error_code ec;
#ifdef _WIN32
    std::filesystem::rename(from.toStdWString(), to.toStdWString(), ec);
#else
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
#endif
    if (ec) *reason = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

} // namespace

struct VideoEncoder::Private {
    VideoOptions options;
    QString label;  // the codec's name for messages
    QString target; // the file asked for
    QString temp;   // where the frames go until finish()
    AVFormatContext *muxer = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;
    int frames = 0;
    bool open = false;
    bool headerWritten = false; // the muxer holds state that only its trailer releases
    QString error;

    void release()
    {
        if (muxer) {
            if (muxer->pb && !(muxer->oformat->flags & AVFMT_NOFILE)) avio_closep(&muxer->pb);
            avformat_free_context(muxer);
            muxer = nullptr;
        }
        stream = nullptr;
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        scaler = nullptr;
    }

    void drop()
    {
        // Some muxers free what they keep between packets only when the trailer is written (the
        // GIF muxer its previous packet): it goes into the temporary file, which is removed.
        if (muxer && headerWritten) av_write_trailer(muxer);
        headerWritten = false;
        release();
        if (!temp.isEmpty()) QFile::remove(temp);
        temp.clear();
        open = false;
    }

    bool fail(const QString &message)
    {
        drop();
        error = message;
        return false;
    }

    bool writeFailed() const { return muxer && muxer->pb && muxer->pb->error < 0; }

    // A failure of the muxer, or of the disk beneath it, told apart by the output's own error.
    bool failWriting(int code)
    {
        if (writeFailed()) code = muxer->pb->error;
        return fail(VideoEncoder::tr("Can't write to %1: %2").arg(target, avErrorText(code)));
    }

    bool failEncoding(int code)
    {
        return fail(VideoEncoder::tr("The %1 encoder failed: %2").arg(label, avErrorText(code)));
    }

    // Hands every packet the encoder has ready to the muxer.
    bool writePackets()
    {
        for (;;) {
            int ret = avcodec_receive_packet(codec, packet);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
            if (ret < 0) return failEncoding(ret);
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ret = av_interleaved_write_frame(muxer, packet);
            if (ret < 0 || writeFailed()) return failWriting(ret);
        }
    }

    // A hidden file beside the target, made new so that nothing else is overwritten; it gets the
    // target's permissions when that exists, else the usual ones for a new file.
    bool makeTemp()
    {
        const QFileInfo info(target);
        QString reason;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const QString name = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')
                                 + QString::number(QRandomGenerator::global()->generate(), 36);
            QFile file(name);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                temp = name;
                if (info.exists()) file.setPermissions(info.permissions());
                return true;
            }
            reason = file.errorString();
            if (!QFileInfo::exists(name)) break; // not a clash of names: the folder refuses
        }
        error = VideoEncoder::tr("Can't write to %1: %2").arg(target, reason);
        return false;
    }
};

VideoEncoder::VideoEncoder() : d(new Private)
{
    // The encoders' statistics would fill the terminal the program was started from; errors stay.
    if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_ERROR);
}

VideoEncoder::~VideoEncoder()
{
    d->drop();
}

bool VideoEncoder::formatForFileName(const QString &fileName, VideoFormat *format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (VideoFormat f : {VideoFormat::H264, VideoFormat::Vp9, VideoFormat::Gif}) {
        if (suffix == QLatin1String(formatInfo(f).extension)) {
            if (format) *format = f;
            return true;
        }
    }
    return false;
}

QString VideoEncoder::extension(VideoFormat format)
{
    return QLatin1String(formatInfo(format).extension);
}

QString VideoEncoder::missingEncoder(VideoFormat format, const QString &encoderName)
{
    if (findEncoder(format, encoderName)) return QString();
    return tr("No %1 encoder is available on this system").arg(QLatin1String(formatInfo(format).label));
}

bool VideoEncoder::open(const QString &fileName, const VideoOptions &options)
{
    d->drop();
    d->error.clear();
    d->options = options;
    d->frames = 0;
    d->target = QFileInfo(fileName).absoluteFilePath();
    const FormatInfo info = formatInfo(options.format);
    d->label = QLatin1String(info.label);
    const bool gif = options.format == VideoFormat::Gif;

    if (options.width <= 0 || options.height <= 0 || options.framesPerSecond <= 0) {
        d->error = tr("Can't make a video of %1 × %2 pixels at %3 frames per second")
                       .arg(options.width)
                       .arg(options.height)
                       .arg(options.framesPerSecond);
        return false;
    }
    if (!gif && (options.width % 2 || options.height % 2)) {
        d->error = tr("%1 video needs an even width and height, not %2 × %3")
                       .arg(d->label)
                       .arg(options.width)
                       .arg(options.height);
        return false;
    }
    const AVCodec *encoder = findEncoder(options.format, options.encoderName);
    if (!encoder) {
        d->error = missingEncoder(options.format, options.encoderName);
        return false;
    }
    // The container follows the extension when FFmpeg knows it; one that can't hold the codec
    // is refused rather than silently replaced.
    const AVOutputFormat *container = av_guess_format(nullptr, QFile::encodeName(d->target).constData(), nullptr);
    if (container && avformat_query_codec(container, encoder->id, FF_COMPLIANCE_NORMAL) != 1) {
        d->error = tr("A .%1 file can't hold %2 video").arg(QFileInfo(d->target).suffix(), d->label);
        return false;
    }
    if (!container) container = av_guess_format(info.muxer, nullptr, nullptr);
    if (!d->makeTemp()) return false;

    const QByteArray tempName = QFile::encodeName(d->temp);
    int ret = avformat_alloc_output_context2(&d->muxer, container, nullptr, tempName.constData());
    if (ret < 0) return d->failWriting(ret);
    d->stream = avformat_new_stream(d->muxer, nullptr);
    d->codec = avcodec_alloc_context3(encoder);
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->stream || !d->codec || !d->frame || !d->packet) return d->failEncoding(AVERROR(ENOMEM));

    AVCodecContext *c = d->codec;
    c->width = options.width;
    c->height = options.height;
    c->time_base = AVRational{1, options.framesPerSecond};
    c->framerate = AVRational{options.framesPerSecond, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->thread_count = options.threads;
    c->pix_fmt = gif ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
    if (!gif) {
        // sRGB frames in BT.709 YUV of limited range: what players assume for computer graphics.
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
    }
    if (container->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    // Quality high enough that the flat colours and thin lines of the view survive, at a speed
    // that keeps pace with rendering on two cores.
    AVDictionary *codecOptions = nullptr;
    const QByteArray encoderName(encoder->name);
    if (encoderName == "libx264") {
        // Without look-ahead and B-frames x264 holds a few frames instead of some thirty: at 720 px
        // that is 20 MB instead of 90. Its fastest preset takes about 1.5 ms of processor time a
        // 720 px frame (veryfast 5.5), so that encoding keeps pace with software rendering on two
        // cores; the same constant quality then costs about 2.5 times the bytes, still a few
        // megabytes for 20 s of the mostly flat view.
        av_dict_set(&codecOptions, "preset", "ultrafast", 0);
        av_dict_set(&codecOptions, "tune", "zerolatency", 0);
        av_dict_set(&codecOptions, "crf", "18", 0);
    } else if (encoderName == "libvpx-vp9") {
        // The real-time mode: five times the speed of the "good" one at cpu-used 5, files about
        // three times as large, about 40 dB PSNR against the frames all the same.
        c->bit_rate = 0; // constant quality
        av_dict_set(&codecOptions, "crf", "24", 0);
        av_dict_set(&codecOptions, "deadline", "realtime", 0);
        av_dict_set(&codecOptions, "cpu-used", "8", 0);
        av_dict_set(&codecOptions, "row-mt", "1", 0);
    }
    ret = avcodec_open2(c, encoder, &codecOptions);
    av_dict_free(&codecOptions);
    if (ret < 0) return d->failEncoding(ret);
    d->stream->time_base = c->time_base;
    d->stream->avg_frame_rate = c->framerate;
    ret = avcodec_parameters_from_context(d->stream->codecpar, c);
    if (ret < 0) return d->failEncoding(ret);

    d->frame->format = c->pix_fmt;
    d->frame->width = c->width;
    d->frame->height = c->height;
    ret = av_frame_get_buffer(d->frame, 0);
    if (ret < 0) return d->failEncoding(ret);
    if (!gif) {
        d->scaler = sws_getContext(c->width, c->height, AV_PIX_FMT_RGB32, c->width, c->height, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!d->scaler) return d->failEncoding(AVERROR(ENOMEM));
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(d->scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }

    if (!(container->flags & AVFMT_NOFILE)) {
        ret = avio_open(&d->muxer->pb, tempName.constData(), AVIO_FLAG_WRITE);
        if (ret < 0) return d->failWriting(ret);
    }
    // An MP4 with its index in front plays while it is still downloading.
    AVDictionary *muxerOptions = nullptr;
    if (qstrcmp(container->name, "mp4") == 0 || qstrcmp(container->name, "mov") == 0)
        av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    ret = avformat_write_header(d->muxer, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (ret < 0) return d->failWriting(ret);
    d->headerWritten = true;
    d->open = true;
    return true;
}

bool VideoEncoder::addFrame(const QImage &image)
{
    if (!d->open) return false;
    AVCodecContext *c = d->codec;
    if (image.width() != c->width || image.height() != c->height) {
        return d->fail(tr("A frame of %1 × %2 pixels does not fit a video of %3 × %4")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(c->width)
                           .arg(c->height));
    }
    // Pixels as 0xAARRGGBB words, the alpha ignored (a rendered frame is opaque).
    const QImage::Format format = image.format();
    const QImage rgb = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                               || format == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    int ret = av_frame_make_writable(d->frame);
    if (ret < 0) return d->failEncoding(ret);
    AVFrame *f = d->frame;
    if (d->scaler) {
        const uint8_t *source[1] = {rgb.constBits()};
        const int stride[1] = {int(rgb.bytesPerLine())};
        sws_scale(d->scaler, source, stride, 0, c->height, f->data, f->linesize);
    } else {
        const GifPalette &palette = gifPalette();
        std::copy(palette.colours.begin(), palette.colours.end(), reinterpret_cast<uint32_t *>(f->data[1]));
        for (int y = 0; y < c->height; ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            uint8_t *out = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
            for (int x = 0; x < c->width; ++x)
                out[x] = uint8_t(palette.red[std::size_t(qRed(in[x]))] + palette.green[std::size_t(qGreen(in[x]))]
                                 + palette.blue[std::size_t(qBlue(in[x]))]);
        }
    }
    f->pts = d->frames;
    ret = avcodec_send_frame(c, f);
    if (ret < 0) return d->failEncoding(ret);
    ++d->frames;
    return d->writePackets();
}

bool VideoEncoder::finish()
{
    if (!d->open) return false;
    int ret = avcodec_send_frame(d->codec, nullptr);
    if (ret < 0) return d->failEncoding(ret);
    if (!d->writePackets()) return false;
    d->headerWritten = false;
    ret = av_write_trailer(d->muxer);
    if (ret < 0 || d->writeFailed()) return d->failWriting(ret);
    if (!(d->muxer->oformat->flags & AVFMT_NOFILE)) {
        ret = avio_closep(&d->muxer->pb);
        if (ret < 0) return d->failWriting(ret);
    }
    d->release();
    QString reason;
    if (!replaceFile(d->temp, d->target, &reason)) return d->fail(tr("Can't write to %1: %2").arg(d->target, reason));
    d->temp.clear();
    d->open = false;
    return true;
}

void VideoEncoder::cancel()
{
    d->drop();
}

bool VideoEncoder::isOpen() const
{
    return d->open;
}

int VideoEncoder::framesAdded() const
{
    return d->frames;
}

QString VideoEncoder::errorString() const
{
    return d->error;
}

} // namespace kvelta
