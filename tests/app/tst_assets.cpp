// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures: the window icon and the formula from the compiled-in resources,
// and the Windows application icon with its ten images, read both by a hand-written ICO
// directory parser and by Qt's own ICO decoder.

#include <QtTest>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {

QString sourceDir()
{
    // KVELTA_DATA_DIR is <source>/data, which need not exist: resolve ".." textually.
    return QDir::cleanPath(QStringLiteral(KVELTA_DATA_DIR "/.."));
}

enum Ink { None, Red, Green, Blue, Other };

// Which of the three axis colours a pixel shows; faint antialiasing fringes count as none.
Ink inkOf(QRgb c)
{
    if (qAlpha(c) < 128) return None;
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r >= 128 && g < 100 && b < 100) return Red;
    if (g >= 110 && r < 100 && b < 100) return Green;
    if (b >= 128 && r < 100 && g < 110) return Blue;
    return Other;
}

struct InkStats {
    int count[5] = {0, 0, 0, 0, 0};
    QPointF sum[5];
    int minY[5] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    int maxY[5] = {-1, -1, -1, -1, -1};
    int minX = INT_MAX, maxX = -1; // over all three colours
    QPointF centroid(Ink k) const { return sum[k] / count[k]; }
};

InkStats inkStats(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    InkStats s;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Ink k = inkOf(img.pixel(x, y));
            ++s.count[k];
            s.sum[k] += QPointF(x, y);
            s.minY[k] = std::min(s.minY[k], y);
            s.maxY[k] = std::max(s.maxY[k], y);
            if (k == Red || k == Green || k == Blue) {
                s.minX = std::min(s.minX, x);
                s.maxX = std::max(s.maxX, x);
            }
        }
    }
    return s;
}

// Red X to the right, green Y up, blue Z toward the lower left, all meeting near the middle.
void checkAxesPicture(const QImage &img)
{
    QVERIFY(img.hasAlphaChannel());
    const int n = img.width();
    const InkStats s = inkStats(img);
    QVERIFY2(s.count[Red] > 0 && s.count[Green] > 0 && s.count[Blue] > 0,
             qPrintable(QStringLiteral("red %1, green %2, blue %3 pixels")
                            .arg(s.count[Red])
                            .arg(s.count[Green])
                            .arg(s.count[Blue])));
    // The arrows are thin: most of the square stays see-through, the corners above all.
    int transparent = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (qAlpha(img.pixel(x, y)) == 0) ++transparent;
    QVERIFY2(transparent > n * n / 2, qPrintable(QString::number(transparent)));
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(img.pixel(n - 1, 0)), 0);
    QCOMPARE(qAlpha(img.pixel(n - 1, n - 1)), 0);

    const QPointF red = s.centroid(Red), green = s.centroid(Green), blue = s.centroid(Blue);
    QVERIFY2(red.x() > green.x() && red.x() > blue.x(), "X does not point to the right");
    QVERIFY2(green.y() < red.y() && green.y() < blue.y(), "Y does not point up");
    QVERIFY2(blue.x() < green.x() && blue.y() > red.y(), "Z does not point to the lower left");
    // Each arrow reaches close to the edge it points at.
    QVERIFY(s.minY[Green] <= n / 8);
    QVERIFY(s.maxY[Blue] >= n - 1 - n / 6);
    QVERIFY(s.minX <= n / 6);
    QVERIFY(s.maxX >= n - 1 - n / 8);
}

quint16 le16(const QByteArray &d, int at)
{
    return quint16(uchar(d[at]) | uchar(d[at + 1]) << 8);
}

quint32 le32(const QByteArray &d, int at)
{
    return quint32(le16(d, at)) | quint32(le16(d, at + 2)) << 16;
}

QByteArray readIco()
{
    QFile f(sourceDir() + QStringLiteral("/win/kvelta.ico"));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

const QRgb kWindows16[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

} // namespace

class tst_assets : public QObject
{
    Q_OBJECT

private slots:
    void windowIcon();
    void formula();
    void icoDirectory();
    void icoImages_data();
    void icoImages();
    void windowsResources();
};

void tst_assets::windowIcon()
{
    QImageReader reader(QStringLiteral(":/icon/icon_32.png"));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(32, 32));
    QCOMPARE(img.format(), QImage::Format_ARGB32); // stored as RGBA
    checkAxesPicture(img);
}

void tst_assets::formula()
{
    QImageReader reader(QStringLiteral(":/images/formula.png"));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(200, 155));
    QCOMPARE(img.format(), QImage::Format_ARGB32);

    const InkStats s = inkStats(img);
    // Enough of each colour for a whole line of text, and no stray colours.
    QVERIFY2(s.count[Red] > 150 && s.count[Green] > 150 && s.count[Blue] > 150,
             qPrintable(QStringLiteral("red %1, green %2, blue %3 pixels")
                            .arg(s.count[Red])
                            .arg(s.count[Green])
                            .arg(s.count[Blue])));
    QCOMPARE(s.count[Other], 0);
    // One equation per band, top to bottom in red, green, blue.
    QVERIFY2(s.maxY[Red] < s.minY[Green],
             qPrintable(QStringLiteral("red ends at %1, green starts at %2").arg(s.maxY[Red]).arg(s.minY[Green])));
    QVERIFY2(s.maxY[Green] < s.minY[Blue],
             qPrintable(QStringLiteral("green ends at %1, blue starts at %2").arg(s.maxY[Green]).arg(s.minY[Blue])));
    // The lines are long and fit inside the picture: ink across most of the width, none at the edges.
    QVERIFY(s.minX > 0 && s.maxX < img.width() - 1);
    QVERIFY2(s.maxX - s.minX > 150, qPrintable(QString::number(s.maxX - s.minX)));
    for (int y = 0; y < img.height(); ++y) {
        QVERIFY(qAlpha(img.pixel(0, y)) == 0 && qAlpha(img.pixel(img.width() - 1, y)) == 0);
    }
}

// The directory and the bitmap headers, read by hand: what Windows itself looks at.
void tst_assets::icoDirectory()
{
    const QByteArray d = readIco();
    QVERIFY2(d.size() > 6, "win/kvelta.ico missing or empty");
    QCOMPARE(le16(d, 0), quint16(0));
    QCOMPARE(le16(d, 2), quint16(1)); // icon, not cursor
    const int count = le16(d, 4);
    QCOMPARE(count, 10);
    QVERIFY(d.size() >= 6 + 16 * count);

    QSet<QPair<int, int>> seen;
    qint64 expectedOffset = 6 + 16 * count; // images packed in directory order
    for (int i = 0; i < count; ++i) {
        const int e = 6 + 16 * i;
        const int w = uchar(d[e]), h = uchar(d[e + 1]), colours = uchar(d[e + 2]);
        const int planes = le16(d, e + 4), bits = le16(d, e + 6);
        const quint32 bytes = le32(d, e + 8), offset = le32(d, e + 12);
        const QString where = QStringLiteral("entry %1 (%2 px, %3 bits)").arg(i).arg(w).arg(bits);
        QVERIFY2(w == h, qPrintable(where));
        QVERIFY2(QList<int>({64, 48, 32, 24, 16}).contains(w), qPrintable(where));
        QVERIFY2(bits == 4 || bits == 32, qPrintable(where));
        QVERIFY2(!seen.contains({w, bits}), qPrintable(where + QStringLiteral(" listed twice")));
        seen.insert({w, bits});
        QCOMPARE(planes, 1);
        QCOMPARE(colours, bits == 4 ? 16 : 0);
        QCOMPARE(qint64(offset), expectedOffset);
        QVERIFY2(qint64(offset) + bytes <= d.size(), qPrintable(where + QStringLiteral(" runs past the file")));
        expectedOffset += bytes;

        // BITMAPINFOHEADER, height doubled for the colour bitmap plus the AND mask.
        QCOMPARE(le32(d, offset), quint32(40));
        QCOMPARE(int(le32(d, offset + 4)), w);
        QCOMPARE(int(le32(d, offset + 8)), 2 * h);
        QCOMPARE(le16(d, offset + 12), quint16(1));
        QCOMPARE(int(le16(d, offset + 14)), bits);
        QCOMPARE(le32(d, offset + 16), quint32(0)); // uncompressed
        const int palette = bits == 4 ? 16 * 4 : 0;
        const int xorStride = ((w * bits + 31) / 32) * 4, andStride = ((w + 31) / 32) * 4;
        QCOMPARE(int(bytes), 40 + palette + h * (xorStride + andStride));
        if (bits == 4) {
            for (int c = 0; c < 16; ++c) {
                const int p = offset + 40 + 4 * c;
                const QRgb rgb = qRgb(uchar(d[p + 2]), uchar(d[p + 1]), uchar(d[p]));
                QVERIFY2(rgb == kWindows16[c], qPrintable(where + QStringLiteral(": palette entry %1").arg(c)));
            }
        }
    }
    QCOMPARE(expectedOffset, qint64(d.size()));
    QCOMPARE(seen.size(), 10);
}

void tst_assets::icoImages_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bits");
    for (int size : {64, 48, 32, 24, 16})
        for (int bits : {32, 4})
            QTest::newRow(qPrintable(QStringLiteral("%1px-%2bit").arg(size).arg(bits))) << size << bits;
}

// Every image decoded by Qt's ICO reader shows the same three arrows.
void tst_assets::icoImages()
{
    QFETCH(int, size);
    QFETCH(int, bits);
    const QByteArray d = readIco();
    QVERIFY(d.size() > 6);
    int index = -1;
    for (int i = 0; i < le16(d, 4); ++i) {
        if (uchar(d[6 + 16 * i]) == size && le16(d, 6 + 16 * i + 6) == bits) index = i;
    }
    QVERIFY2(index >= 0, "no such image in the directory");

    QImageReader reader(sourceDir() + QStringLiteral("/win/kvelta.ico"), "ico");
    QCOMPARE(reader.imageCount(), 10);
    QVERIFY(reader.jumpToImage(index));
    const QImage img = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(size, size));
    checkAxesPicture(img);

    if (bits == 4) {
        // No alpha to speak of: every pixel is masked out or one of the sixteen colours.
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb c = img.pixel(x, y);
                if (qAlpha(c) == 0) continue;
                QCOMPARE(qAlpha(c), 255);
                QVERIFY2(std::find(std::begin(kWindows16), std::end(kWindows16), c | 0xff000000u)
                             != std::end(kWindows16),
                         qPrintable(QStringLiteral("pixel %1,%2 is #%3").arg(x).arg(y).arg(c, 8, 16)));
            }
        }
    } else {
        // Smooth edges: some pixels partly transparent.
        bool partial = false;
        for (int y = 0; y < size && !partial; ++y)
            for (int x = 0; x < size && !partial; ++x)
                partial = qAlpha(img.pixel(x, y)) > 0 && qAlpha(img.pixel(x, y)) < 255;
        QVERIFY(partial);
        // The 32 px image is the window icon itself.
        if (size == 32) {
            const QImage window = QImage(QStringLiteral(":/icon/icon_32.png")).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(img == window);
        }
    }
}

// The resource script compiles with the MinGW windres and carries the icon and version block.
void tst_assets::windowsResources()
{
    if (QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres")).isEmpty())
        QSKIP("x86_64-w64-mingw32-windres not installed (binutils-mingw-w64-x86-64)");
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty()) QSKIP("bash not found");
    QProcess p;
    p.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/check-windows-resources.sh")});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out + err));
    QCOMPARE(out, QStringLiteral("windows resources: ok\n"));
}

QTEST_MAIN(tst_assets)
#include "tst_assets.moc"
