// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures and writes them into the source tree:
//
//   res/icon/icon_32.png   window icon, 32 x 32 RGBA: the body axes X, Y, Z as red, green and
//                          blue arrows meeting at a point
//   res/images/formula.png 200 x 155 RGBA: Euler's equations of torque-free rotation, one per line
//   win/kvelta.ico         Windows application icon: the same arrows at 64, 48, 32, 24 and 16 px,
//                          each in 16 colours and in 32-bit colour with alpha
//   res/icon/hicolor/<N>x<N>.png  the desktop icon for the hicolor theme, the same arrows at
//                          16, 32, 48, 64, 128 and 256 px (installed under the application id)
//
// The outputs are committed; nothing runs this during a normal build. To regenerate:
//
//   cmake -S . -B build-tools -DKVELTA_BUILD_TOOLS=ON
//   cmake --build build-tools --target regenerate_assets
//
// or run the tool by hand: QT_QPA_PLATFORM=offscreen kvelta_genassets <source dir>
// The formula needs the DejaVu Sans font (Debian: fonts-dejavu-core).

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

#include <cmath>
#include <cstdio>

namespace {

// ---------------------------------------------------------------- icon

struct Axis {
    QPointF tip; // on a 32 x 32 drawing grid
    QColor color;
};

const QPointF kOrigin(12.0, 18.0);

// X to the right, Y up, Z toward the viewer in an oblique view (lower left).
// Z is drawn first so that X and Y lie on top of it where they meet.
const Axis kAxes[] = {
    {QPointF(3.0, 28.0), QColor(20, 60, 255)},  // Z
    {QPointF(12.0, 2.0), QColor(0, 170, 0)},    // Y
    {QPointF(30.0, 18.0), QColor(230, 20, 20)}, // X
};

QImage drawAxes(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    // Shafts a whole number of pixels wide and centred on the pixel grid, so the
    // horizontal and vertical arrows stay sharp at every size.
    const int shaft = std::max(2, int(std::lround(size / 16.0)));
    const qreal snap = (shaft % 2) ? 0.5 : 0.0;
    auto toPx = [&](QPointF d) { return QPointF(std::round(d.x() * s) + snap, std::round(d.y() * s) + snap); };
    const QPointF origin = toPx(kOrigin);
    const qreal headLen = std::max(4.5, 6.5 * s);
    const qreal headHalf = std::max(3.0, 3.5 * s);
    for (const Axis &a : kAxes) {
        const QPointF tip = toPx(a.tip);
        const QLineF axis(origin, tip);
        const QPointF dir = (tip - origin) / axis.length();
        const QPointF normal(-dir.y(), dir.x());
        const QPointF base = tip - dir * headLen;
        p.setPen(QPen(a.color, shaft, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawLine(QLineF(origin, base + dir * 0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(a.color);
        p.drawPolygon(QPolygonF({tip, base + normal * headHalf, base - normal * headHalf}));
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------- formula

// One line of the formula; "_c" makes the single character c a subscript.
struct FormulaLine {
    QString markup;
    QColor color;
};

void drawMarkup(QPainter &p, const QString &markup, QPointF pos, const QFont &font, const QFont &subFont, qreal subDrop,
                bool paint, qreal *width)
{
    QFontMetricsF fm(font), sfm(subFont);
    qreal x = pos.x();
    QString run;
    auto flush = [&] {
        if (run.isEmpty()) return;
        if (paint) {
            p.setFont(font);
            p.drawText(QPointF(x, pos.y()), run);
        }
        x += fm.horizontalAdvance(run);
        run.clear();
    };
    for (int i = 0; i < markup.size(); ++i) {
        if (markup[i] == QLatin1Char('_') && i + 1 < markup.size()) {
            flush();
            const QString sub(markup[++i]);
            if (paint) {
                p.setFont(subFont);
                p.drawText(QPointF(x, pos.y() + subDrop), sub);
            }
            x += sfm.horizontalAdvance(sub) + 0.5;
        } else {
            run += markup[i];
        }
    }
    flush();
    if (width) *width = x - pos.x();
}

QImage drawFormula(const QString &family)
{
    const int W = 200, H = 155;
    const QVector<FormulaLine> lines = {
        {QString::fromUtf8("I_x·dω_x/dt + (I_z − I_y)·ω_y·ω_z = 0"), QColor(200, 0, 0)},
        {QString::fromUtf8("I_y·dω_y/dt + (I_x − I_z)·ω_x·ω_z = 0"), QColor(0, 135, 0)},
        {QString::fromUtf8("I_z·dω_z/dt + (I_y − I_x)·ω_x·ω_y = 0"), QColor(0, 0, 215)},
    };

    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    // Transparent, so the picture sits on whatever background the about dialog has.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);

    // The largest size at which the widest line still leaves a small margin.
    QFont font(family), subFont(family);
    font.setHintingPreference(QFont::PreferNoHinting);
    subFont.setHintingPreference(QFont::PreferNoHinting);
    int px = 15;
    qreal widest = 0;
    qreal subDrop = 0;
    for (; px >= 8; --px) {
        font.setPixelSize(px);
        subFont.setPixelSize(std::max(6, int(std::lround(px * 0.72))));
        subDrop = px * 0.3;
        widest = 0;
        for (const FormulaLine &l : lines) {
            qreal w = 0;
            drawMarkup(p, l.markup, QPointF(), font, subFont, subDrop, false, &w);
            widest = std::max(widest, w);
        }
        if (widest <= W - 8) break;
    }

    // Three equal bands, each line centred in its band; the block is centred horizontally.
    const qreal band = H / 3.0;
    QFontMetricsF fm(font);
    const qreal x0 = std::floor((W - widest) / 2.0);
    for (int i = 0; i < lines.size(); ++i) {
        const qreal baseline = std::round(band * i + band / 2 + (fm.ascent() - fm.descent()) / 2);
        p.setPen(lines[i].color);
        drawMarkup(p, lines[i].markup, QPointF(x0, baseline), font, subFont, subDrop, true, nullptr);
    }
    p.end();
    std::printf("formula: %d px font, widest line %.1f px\n", px, widest);
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------- ICO writer

// The standard 16-colour Windows palette.
const QRgb kPalette16[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

int nearestPaletteIndex(QRgb c)
{
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = qRed(c) - qRed(kPalette16[i]);
        const long dg = qGreen(c) - qGreen(kPalette16[i]);
        const long db = qBlue(c) - qBlue(kPalette16[i]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void putU16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void putU32(QByteArray &b, quint32 v)
{
    putU16(b, quint16(v & 0xffff));
    putU16(b, quint16(v >> 16));
}

// One icon image: BITMAPINFOHEADER (height doubled for the XOR and AND bitmaps), the palette for
// 4-bit images, the colour bitmap bottom-up with rows padded to 32 bits, then the 1-bit AND mask
// (1 = transparent), also bottom-up and padded to 32 bits.
QByteArray encodeIconImage(const QImage &argb, int bitCount)
{
    const int w = argb.width(), h = argb.height();
    const int xorStride = ((w * bitCount + 31) / 32) * 4;
    const int andStride = ((w + 31) / 32) * 4;

    QByteArray out;
    putU32(out, 40);
    putU32(out, quint32(w));
    putU32(out, quint32(2 * h));
    putU16(out, 1);
    putU16(out, quint16(bitCount));
    putU32(out, 0); // BI_RGB
    putU32(out, quint32((xorStride + andStride) * h));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, bitCount == 4 ? 16 : 0);
    putU32(out, 0);
    if (bitCount == 4) {
        for (QRgb c : kPalette16) {
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(0));
        }
    }

    // A 16-colour image has no alpha: a pixel is either drawn (at least half covered) or masked.
    auto visible = [&](int x, int y) {
        const int a = qAlpha(argb.pixel(x, y));
        return bitCount == 4 ? a >= 128 : a > 0;
    };

    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorStride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = argb.pixel(x, y);
            if (bitCount == 32) {
                row[4 * x + 0] = char(qBlue(c));
                row[4 * x + 1] = char(qGreen(c));
                row[4 * x + 2] = char(qRed(c));
                row[4 * x + 3] = char(qAlpha(c));
            } else {
                const int idx = visible(x, y) ? nearestPaletteIndex(c) : 0;
                const int shift = (x % 2 == 0) ? 4 : 0;
                row[x / 2] = char(uchar(row[x / 2]) | (idx << shift));
            }
        }
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (!visible(x, y)) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QByteArray encodeIco(const QVector<QImage> &images, const QVector<int> &bitCounts)
{
    const int n = images.size();
    QVector<QByteArray> blobs;
    for (int i = 0; i < n; ++i) blobs.append(encodeIconImage(images[i], bitCounts[i]));

    QByteArray out;
    putU16(out, 0); // reserved
    putU16(out, 1); // icon
    putU16(out, quint16(n));
    quint32 offset = 6 + 16 * n;
    for (int i = 0; i < n; ++i) {
        const int w = images[i].width(), h = images[i].height();
        out.append(char(w >= 256 ? 0 : w));
        out.append(char(h >= 256 ? 0 : h));
        out.append(char(bitCounts[i] == 4 ? 16 : 0)); // colours in the palette
        out.append(char(0));
        putU16(out, 1); // planes
        putU16(out, quint16(bitCounts[i]));
        putU32(out, quint32(blobs[i].size()));
        putU32(out, offset);
        offset += quint32(blobs[i].size());
    }
    for (const QByteArray &b : blobs) out.append(b);
    return out;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool savePng(const QImage &img, const QString &path)
{
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QString dejaVuSans()
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (QFontDatabase().families().contains(family)) return family;
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        return QFontDatabase::applicationFontFamilies(id).first();
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source dir>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.exists(QStringLiteral("res")) || !root.exists(QStringLiteral("win"))) {
        std::fprintf(stderr, "%s has no res/ and win/ folders\n", argv[1]);
        return 2;
    }
    const QString family = dejaVuSans();
    if (family.isEmpty()) {
        std::fprintf(stderr, "DejaVu Sans not found (install fonts-dejavu-core)\n");
        return 1;
    }

    bool ok = savePng(drawAxes(32), root.filePath(QStringLiteral("res/icon/icon_32.png")));
    ok = savePng(drawFormula(family), root.filePath(QStringLiteral("res/images/formula.png"))) && ok;

    QVector<QImage> images;
    QVector<int> bits;
    for (int size : {64, 48, 32, 24, 16}) {
        const QImage img = drawAxes(size);
        for (int b : {32, 4}) {
            images.append(img);
            bits.append(b);
        }
    }
    ok = writeFile(root.filePath(QStringLiteral("win/kvelta.ico")), encodeIco(images, bits)) && ok;

    if (!root.mkpath(QStringLiteral("res/icon/hicolor"))) {
        std::fprintf(stderr, "cannot make res/icon/hicolor under %s\n", argv[1]);
        return 1;
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("res/icon/hicolor/%1x%1.png").arg(size);
        ok = savePng(drawAxes(size), root.filePath(name)) && ok;
    }
    if (ok) std::printf("wrote icon_32.png, formula.png, kvelta.ico and the hicolor icons under %s\n", argv[1]);
    return ok ? 0 : 1;
}
