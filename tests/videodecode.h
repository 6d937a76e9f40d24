// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a written video back with FFmpeg's demuxers and decoders, independently of the encoder,
// and comparing frames: for the video tests.
#pragma once

#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testvideo {

struct Decoded {
    QString container; // FFmpeg's name of the demuxer, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    QString codec;     // the decoder's name, e.g. "h264"
    QList<QImage> frames;
    QString error; // empty when the whole file decoded
};

// A decoded frame as RGB32, its YUV read with the matrix and range the stream is tagged with.
inline QImage toImage(const AVFrame *frame)
{
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_RGB32,
                                     SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!sws) return QImage();
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    const int *table = sws_getCoefficients(space);
    sws_setColorspaceDetails(sws, table, frame->color_range == AVCOL_RANGE_JPEG, table, 1, 0, 1 << 16, 1 << 16);
    uint8_t *out[1] = {image.bits()};
    const int stride[1] = {int(image.bytesPerLine())};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
    sws_freeContext(sws);
    return image;
}

inline Decoded decodeVideo(const QString &path)
{
    Decoded result;
    AVFormatContext *format = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0) {
        result.error = QStringLiteral("can't open");
        return result;
    }
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const AVCodec *decoder = nullptr;
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) result.frames.append(toImage(frame));
    };
    if (stream < 0) {
        result.error = QStringLiteral("no video stream");
    } else {
        result.container = QString::fromLatin1(format->iformat->name);
        result.codec = QString::fromLatin1(decoder->name);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0) {
            result.error = QStringLiteral("can't open the decoder");
        } else {
            int ret = 0;
            while ((ret = av_read_frame(format, packet)) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0)
                    result.error = QStringLiteral("decoding failed");
                av_packet_unref(packet);
                receive();
            }
            if (ret != AVERROR_EOF) result.error = QStringLiteral("reading failed");
            avcodec_send_packet(codec, nullptr);
            receive();
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return result;
}

// Peak signal-to-noise ratio over the red, green and blue of two frames of one size, in dB;
// infinite for equal frames.
inline double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double dr = qRed(p[col]) - qRed(q[col]), dg = qGreen(p[col]) - qGreen(q[col]),
                         db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    if (sum == 0) return std::numeric_limits<double>::infinity();
    const double mse = sum / (3.0 * x.width() * x.height());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// PSNR as video is measured: of the luma at full resolution and of each chroma channel at the
// half resolution (in both directions) that 4:2:0 video keeps, with BT.709's weights, in dB.
// A thin saturated line loses half its colour in any 4:2:0 video: PSNR over red, green and blue
// charges the format for that, these three charge only the encoding.
struct VideoPsnr {
    double y = 0, cb = 0, cr = 0;
    double worst() const { return std::min({y, cb, cr}); }
};

inline VideoPsnr videoPsnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    VideoPsnr result;
    if (x.size() != y.size() || x.isNull() || x.width() % 2 || x.height() % 2) return result;
    auto ycbcr = [](QRgb p, double *c) {
        c[0] = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
        c[1] = (qBlue(p) - c[0]) / 1.8556;
        c[2] = (qRed(p) - c[0]) / 1.5748;
    };
    double sum[3] = {0, 0, 0};
    for (int row = 0; row < x.height(); row += 2) {
        const QRgb *xl[2] = {reinterpret_cast<const QRgb *>(x.constScanLine(row)),
                             reinterpret_cast<const QRgb *>(x.constScanLine(row + 1))};
        const QRgb *yl[2] = {reinterpret_cast<const QRgb *>(y.constScanLine(row)),
                             reinterpret_cast<const QRgb *>(y.constScanLine(row + 1))};
        for (int col = 0; col < x.width(); col += 2) {
            double chroma[2][2] = {{0, 0}, {0, 0}}; // per image, Cb and Cr averaged over the 2 × 2 block
            for (int k = 0; k < 4; ++k) {
                double p[3], q[3];
                ycbcr(xl[k / 2][col + k % 2], p);
                ycbcr(yl[k / 2][col + k % 2], q);
                sum[0] += (p[0] - q[0]) * (p[0] - q[0]);
                for (int c = 0; c < 2; ++c) {
                    chroma[0][c] += p[c + 1] / 4;
                    chroma[1][c] += q[c + 1] / 4;
                }
            }
            for (int c = 0; c < 2; ++c) sum[c + 1] += (chroma[0][c] - chroma[1][c]) * (chroma[0][c] - chroma[1][c]);
        }
    }
    const double pixels = double(x.width()) * x.height();
    auto db = [](double mse) {
        return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
    };
    result.y = db(sum[0] / pixels);
    result.cb = db(sum[1] / (pixels / 4));
    result.cr = db(sum[2] / (pixels / 4));
    return result;
}

// The largest difference in any channel of any pixel.
inline int maxChannelError(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

} // namespace testvideo
