// SPDX-License-Identifier: GPL-3.0-or-later
// The video encoder with the real FFmpeg encoders, read back by FFmpeg's decoders: frames and
// their count, determinism, and that every way of not finishing leaves nothing on disk.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "videodecode.h"
#include "videoencoder.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using kvelta::VideoEncoder;
using kvelta::VideoFormat;
using kvelta::VideoOptions;

// Lets the format travel through the QVariants behind addColumn and QFETCH. It specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(kvelta::VideoFormat)

namespace {

// The side has to stay even for VP9; the odd-size row below relies on this by asking for kSide +
// 1.
const int kSide = 320;
const int kFps = 30;
const int kFrames = 2 * kFps;

// A smooth background with two shapes that move every frame, in the saturated colours that
// suffer most from halved colour resolution.
QImage movingShapes(int i, int side = kSide)
{
    // RGB32 takes four bytes a pixel, which is what allows each scan line to be written as an
    // array of QRgb.
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // The disc of radius 40 moves right by four pixels a frame and the square moves down
            // by as much. In the last frame, i = 59, the disc reaches x = 316 and the square y =
            // 306, so both stay inside a side of 320. A longer video or faster shapes would push
            // them out of the picture.
            const int dx = x - (40 + 4 * i), dy = y - 120;
            if (dx * dx + dy * dy < 40 * 40)
                line[x] = qRgb(240, 150, 30);
            else if (x >= 200 && x < 250 && y >= 20 + 4 * i && y < 70 + 4 * i)
                line[x] = qRgb(30, 200, 90);
            else
                line[x] = qRgb(30 + y * 150 / side, 60, 90 + x * 150 / side);
        }
    }
    return image;
}

// Noise: as large as a frame can get once encoded.
QImage noise(int i)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    // The seed depends only on the frame number, so every run gets the same noise, while each
    // frame differs from the one before and gives the encoder little to reuse.
    QRandomGenerator random(quint32(i + 1));
    for (int y = 0; y < kSide; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // RGB32 expects the top byte to be 0xff; the other 24 bits are random colour.
        for (int x = 0; x < kSide; ++x) line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Fields not set here, such as encoderName, keep the defaults of VideoOptions.
VideoOptions options(VideoFormat format)
{
    VideoOptions o;
    o.format = format;
    o.width = o.height = kSide;
    o.framesPerSecond = kFps;
    return o;
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that can't be opened reads as empty, so comparing the result with "old" also fails when
// the old file has gone.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are included because the encoder writes to one until it finishes, and a leftover
// would otherwise go unnoticed. Folders are not listed, and sorting by name gives the lists a
// fixed order to compare.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, so each row starts in an empty folder
// of its own and can count every file it finds there.
class TestVideoEncoder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesEveryFrame_data();
    void writesEveryFrame();
    void stopsWithoutTrace_data();
    void stopsWithoutTrace();
    void fullDisk();
    void unwritableFolder_data();
    void unwritableFolder();
    void refusesUnusableRequests_data();
    void refusesUnusableRequests();

private:
    bool mountTmpfs(const QString &path, const QString &options, QString *why);

    std::unique_ptr<QTemporaryDir> tmp;
    // Mount points under tmp that cleanup() still has to release.
    QStringList mounted;
};

void TestVideoEncoder::init()
{
    tmp.reset(new QTemporaryDir);
    QVERIFY(tmp->isValid());
}

void TestVideoEncoder::cleanup()
{
    // Unmounting comes first: a folder that is still a mount point can't be removed with the
    // temporary folder. This also runs after a failed or skipped test, so the tests don't unmount
    // anything themselves.
    for (const QString &path : mounted) QProcess::execute(QStringLiteral("umount"), {path});
    mounted.clear();
    tmp.reset();
}

// Returns false and sets why when the mount isn't possible, which the callers turn into a skipped
// test, not a failed one.
bool TestVideoEncoder::mountTmpfs(const QString &path, const QString &options, QString *why)
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a tmpfs needs root");
        return false;
    }
    QDir().mkpath(path);
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    options, QStringLiteral("tmpfs"), path})
        != 0) {
        *why = QStringLiteral("mount -t tmpfs failed (no CAP_SYS_ADMIN in this container?)");
        return false;
    }
    // Recorded only after a successful mount, so cleanup() never tries to unmount an ordinary
    // folder.
    mounted.append(path);
    return true;
#else
    Q_UNUSED(path);
    Q_UNUSED(options);
    *why = QStringLiteral("tmpfs is a Unix file system");
    return false;
#endif
}

void TestVideoEncoder::writesEveryFrame_data()
{
    QTest::addColumn<VideoFormat>("format");
    QTest::addColumn<QString>("extension");
    // The container and codec names are looked up with contains(), so a longer name or a list of
    // names that includes the text passes too.
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("codec");
    QTest::newRow("H.264 in MP4") << VideoFormat::H264 << "mp4"
                                  << "mp4"
                                  << "h264";
    QTest::newRow("VP9 in WebM") << VideoFormat::Vp9 << "webm"
                                 << "webm"
                                 << "vp9";
    QTest::newRow("GIF") << VideoFormat::Gif << "gif"
                         << "gif"
                         << "gif";
    // The container follows the extension: Matroska holds VP9 as well.
    QTest::newRow("VP9 in Matroska") << VideoFormat::Vp9 << "mkv"
                                     << "matroska"
                                     << "vp9";
}

// Every frame comes back, in order, of the size put in and close to it; two encodings of the
// same frames decode to the same pictures; an existing file of the name is replaced.
void TestVideoEncoder::writesEveryFrame()
{
    QFETCH(VideoFormat, format);
    QFETCH(QString, extension);
    QFETCH(QString, container);
    QFETCH(QString, codec);
    const QString first = tmp->filePath(QStringLiteral("first.") + extension);
    const QString second = tmp->filePath(QStringLiteral("second.") + extension);
    // Only the first path has an older file, so the loop covers both replacing a file and creating
    // a new one.
    QVERIFY(writeAll(first, "an older file of that name"));
    for (const QString &path : {first, second}) {
        // A new encoder for each file, so the second encoding can't be influenced by state left
        // from the first.
        VideoEncoder encoder;
        QVERIFY2(encoder.open(path, options(format)), qPrintable(encoder.errorString()));
        for (int i = 0; i < kFrames; ++i)
            QVERIFY2(encoder.addFrame(movingShapes(i)), qPrintable(encoder.errorString()));
        QVERIFY2(encoder.finish(), qPrintable(encoder.errorString()));
        QVERIFY(encoder.errorString().isEmpty());
        QCOMPARE(encoder.framesAdded(), kFrames);
    }
    // Exactly the two videos may remain; a working file left behind by finish() would make the
    // list longer.
    QCOMPARE(filesIn(tmp->path()), QStringList({QFileInfo(first).fileName(), QFileInfo(second).fileName()}));

    const testvideo::Decoded a = testvideo::decodeVideo(first), b = testvideo::decodeVideo(second);
    QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
    QVERIFY2(a.container.contains(container), qPrintable(a.container));
    QVERIFY2(a.codec.contains(codec), qPrintable(a.codec));
    // The counts are checked before the loop below uses them to index both lists.
    QCOMPARE(a.frames.size(), kFrames);
    QCOMPARE(b.frames.size(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        QCOMPARE(a.frames[i].size(), QSize(kSide, kSide));
        QVERIFY2(a.frames[i] == b.frames[i], qPrintable(QStringLiteral("frame %1 differs between encodings").arg(i)));
        // GIF is held to a limit on every single channel value, since its loss comes from the
        // palette alone. The other two formats are lossy in less regular ways and are judged by
        // the PSNR of their worst plane. The shapes move in each frame, so a frame out of order is
        // also compared with the wrong picture.
        if (format == VideoFormat::Gif) {
            // No dithering: every channel takes the nearest palette level.
            const int error = testvideo::maxChannelError(a.frames[i], movingShapes(i));
            QVERIFY2(error <= kvelta::kGifMaxChannelError,
                     qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(error)));
        } else {
            const testvideo::VideoPsnr p = testvideo::videoPsnr(a.frames[i], movingShapes(i));
            QVERIFY2(
                p.worst() >= 35,
                qPrintable(
                    QStringLiteral("frame %1: PSNR of Y %2, Cb %3, Cr %4 dB").arg(i).arg(p.y).arg(p.cb).arg(p.cr)));
        }
    }
}

void TestVideoEncoder::stopsWithoutTrace_data()
{
    QTest::addColumn<VideoFormat>("format");
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("H.264 cancelled") << VideoFormat::H264 << false;
    QTest::newRow("VP9 cancelled") << VideoFormat::Vp9 << false;
    QTest::newRow("GIF cancelled") << VideoFormat::Gif << false;
    // In this row neither cancel() nor finish() is called, so the destructor alone has to remove
    // the unfinished file.
    QTest::newRow("H.264 dropped unfinished") << VideoFormat::H264 << true;
}

// A video stopped after a few frames leaves no file, and the one it would have replaced is untouched.
void TestVideoEncoder::stopsWithoutTrace()
{
    QFETCH(VideoFormat, format);
    QFETCH(bool, destroyed);
    const QString path = tmp->filePath(QStringLiteral("video.") + VideoEncoder::extension(format));
    QVERIFY(writeAll(path, "old"));
    {
        // The inner block ends the encoder's life before the folder is examined, which is what
        // tests the dropped case.
        VideoEncoder encoder;
        QVERIFY2(encoder.open(path, options(format)), qPrintable(encoder.errorString()));
        for (int i = 0; i < 5; ++i) QVERIFY(encoder.addFrame(movingShapes(i)));
        QCOMPARE(filesIn(tmp->path()).size(), 2); // the old file and the hidden one being written
        if (!destroyed) {
            // After cancel() the encoder counts as closed and must refuse both further frames and
            // finish().
            encoder.cancel();
            QVERIFY(!encoder.isOpen());
            QVERIFY(!encoder.addFrame(movingShapes(5)));
            QVERIFY(!encoder.finish());
        }
    }
    QCOMPARE(filesIn(tmp->path()), QStringList{QStringLiteral("video.") + VideoEncoder::extension(format)});
    QCOMPARE(readAll(path), QByteArray("old"));
}

// The disk fills up in the middle: the message says so and names the file; the old file stays.
void TestVideoEncoder::fullDisk()
{
    const QString dir = tmp->filePath(QStringLiteral("small"));
    QString why;
    // One uncompressed frame of 320 × 320 × 3 = 307200 bytes is already more than the 262144 bytes
    // of this disk, and noise hardly compresses, so 60 frames can't fit.
    if (!mountTmpfs(dir, QStringLiteral("size=256k"), &why)) QSKIP(qPrintable(why));
    const QString path = dir + QStringLiteral("/video.mp4");
    QVERIFY(writeAll(path, "old"));
    VideoEncoder encoder;
    QVERIFY2(encoder.open(path, options(VideoFormat::H264)), qPrintable(encoder.errorString()));
    bool written = true;
    // An encoder may hold frames back, so the error can show up in any addFrame() or only in
    // finish(). The loop stops at the first failure, and either place is accepted.
    for (int i = 0; i < kFrames && written; ++i) written = encoder.addFrame(noise(i));
    if (written) written = encoder.finish();
    QVERIFY(!written);
    QVERIFY(!encoder.isOpen());
    QCOMPARE(encoder.errorString(), QStringLiteral("Can't write to %1: No space left on device").arg(path));
    QCOMPARE(filesIn(dir), QStringList{QStringLiteral("video.mp4")});
    QCOMPARE(readAll(path), QByteArray("old"));
}

void TestVideoEncoder::unwritableFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    // Root writes through any permission bits, but not into a file nor onto a read-only mount.
    QTest::newRow("under a regular file") << "file"
                                          << "Not a directory";
    QTest::newRow("read-only mount") << "readonly"
                                     << "Read-only file system";
}

void TestVideoEncoder::unwritableFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    const QString dir = tmp->filePath(folder);
    // The folder name also selects the set-up: "file" becomes a regular file where a folder is
    // expected, the other name a read-only mount.
    if (folder == QLatin1String("file")) {
        QVERIFY(writeAll(dir, "a file, not a folder"));
    } else {
        QString why;
        if (!mountTmpfs(dir, QStringLiteral("ro,size=64k"), &why)) QSKIP(qPrintable(why));
    }
    const QString path = dir + QStringLiteral("/video.webm");
    VideoEncoder encoder;
    // The failure has to come from open() itself, before the caller has spent time on rendering
    // any frames.
    QVERIFY(!encoder.open(path, options(VideoFormat::Vp9)));
    QVERIFY(!encoder.isOpen());
    QCOMPARE(encoder.errorString(), QStringLiteral("Can't write to %1: %2").arg(path, reason));
    QVERIFY(!encoder.addFrame(movingShapes(0)));
    QVERIFY(!QFileInfo::exists(path));
    // filesIn() leaves out folders, so the mount point doesn't appear and the list is empty in
    // that case; in the other, only the regular file is left.
    QCOMPARE(filesIn(tmp->path()), folder == QLatin1String("file") ? QStringList{folder} : QStringList());
}

void TestVideoEncoder::refusesUnusableRequests_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<VideoFormat>("format");
    QTest::addColumn<QString>("encoderName");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("message");
    // An encoder missing from this system's FFmpeg, simulated by a name no FFmpeg has.
    QTest::newRow("missing encoder") << "v.mp4" << VideoFormat::H264 << "no-such-encoder" << kSide
                                     << "No H.264 encoder is available on this system";
    QTest::newRow("missing GIF encoder") << "v.gif" << VideoFormat::Gif << "no-such-encoder" << kSide
                                         << "No GIF encoder is available on this system";
    QTest::newRow("container can't hold it")
        << "v.gif" << VideoFormat::H264 << "" << kSide << "A .gif file can't hold H.264 video";
    QTest::newRow("odd size") << "v.webm" << VideoFormat::Vp9 << "" << kSide + 1
                              << "VP9 video needs an even width and height, not 321 × 321";
    // The width is used for the height as well, which is why the message speaks of 0 × 0.
    QTest::newRow("no size") << "v.gif" << VideoFormat::Gif << "" << 0
                             << "Can't make a video of 0 × 0 pixels at 30 frames per second";
}

void TestVideoEncoder::refusesUnusableRequests()
{
    QFETCH(QString, fileName);
    QFETCH(VideoFormat, format);
    QFETCH(QString, encoderName);
    QFETCH(int, width);
    QFETCH(QString, message);
    VideoOptions o = options(format);
    o.encoderName = encoderName;
    o.width = o.height = width;
    VideoEncoder encoder;
    QVERIFY(!encoder.open(tmp->filePath(fileName), o));
    QCOMPARE(encoder.errorString(), message);
    QVERIFY(!encoder.isOpen());
    // A refused request must not leave even an empty file behind.
    QVERIFY(filesIn(tmp->path()).isEmpty());
    // missingEncoder() has to give the same text as open(), so a caller can find out beforehand
    // and show the same message. The check after it needs an FFmpeg that has an encoder for each
    // of the three formats.
    if (!encoderName.isEmpty()) QCOMPARE(VideoEncoder::missingEncoder(format, encoderName), message);
    QVERIFY(VideoEncoder::missingEncoder(format).isEmpty());
}

QTEST_GUILESS_MAIN(TestVideoEncoder)
#include "tst_videoencoder.moc"
