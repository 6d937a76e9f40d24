// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsfile.h"

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <limits>

namespace kvelta {

namespace {

// Turns per second to radians per second; the short decimal is what older files were written against.
constexpr double kTurnsToRad = 6.283185307;

// Truncates toward zero and keeps the result inside int, so that a silly value cannot overflow.
int truncateToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

// The text between the first and the second "=" (the whole rest when there is only one).
QString valueField(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
    return pieces.size() > 1 ? pieces.at(1) : QString();
}

// The colour of a "Color" value: hexadecimal digits in the groups of 3, 6, 9 or 12 that the
// format knows. Anything else, the toolkit's eight-digit alpha form included, is invalid.
QColor colorFromHex(const QString &digits)
{
    const int n = digits.size();
    if (n != 3 && n != 6 && n != 9 && n != 12) return QColor();
    return QColor(QLatin1Char('#') + digits);
}

} // namespace

bool isStorablePresetName(const QString &name)
{
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace()) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('#'))
            return false;
        // A tab inside the name reads back as it is; line breaks and other controls do not.
        const QChar::Category cat = c.category();
        if ((cat == QChar::Other_Control && c != QLatin1Char('\t')) || cat == QChar::Separator_Line
            || cat == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

QString formatNumber(double v)
{
    // Qt's own printf always uses the C conventions, unlike snprintf after setlocale(LC_ALL, "").
    return QString::asprintf("%g", v);
}

SettingsContent readSettings(QTextStream &in)
{
    SettingsContent c;
    bool colorSeen = false;
    bool lineWidthSeen = false;
    bool motionSeen = false;
    bool momentsSeen = false;
    // Once the table is full, further sections are dropped together with their keys.
    bool sectionIgnored = false;

    QString line;
    while (in.readLineInto(&line)) {
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0) line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty()) continue;

        if (line.startsWith(QLatin1Char('['))) {
            if (c.presets.size() >= kMaxPresets) {
                sectionIgnored = true;
                continue;
            }
            Preset p;
            // The last character is dropped whatever it is, so "[abc" names "ab".
            p.name = line.size() >= 2 ? line.mid(1, line.size() - 2) : QString();
            c.presets.append(p);
            continue;
        }

        // Without "=" there is no value to read, not even for the display lines.
        if (!line.contains(QLatin1Char('='))) continue;

        // A line in brackets alone makes no settings file (a shopping list has "[milk]"): the file
        // is one when it has the appearance lines or a preset section holds a key of the format.
        const QString lineKey = line.left(line.indexOf(QLatin1Char('=')));
        const QString trimmedKey = lineKey.trimmed();
        if (trimmedKey == QLatin1String("Color") || trimmedKey == QLatin1String("LineWidth")
            || trimmedKey == QLatin1String("Motion") || trimmedKey == QLatin1String("MomentsFromShape"))
            c.recognised = true;
        if (!colorSeen && line.startsWith(QLatin1String("Color"))) {
            c.color = colorFromHex(valueField(line));
            colorSeen = true;
        }
        if (!lineWidthSeen && line.startsWith(QLatin1String("Line"))) {
            c.lineWidth = valueField(line).toFloat();
            lineWidthSeen = true;
        }
        // Like the display lines, the first one counts wherever it stands. Readers that predate
        // it skip it: before the first header as a key without a preset, inside a section as an
        // unknown key.
        if (trimmedKey == QLatin1String("Motion")) {
            if (!motionSeen) {
                c.motion = valueField(line).trimmed();
                c.exactMotion = c.motion.compare(QLatin1String("Exact"), Qt::CaseInsensitive) == 0;
            }
            motionSeen = true;
        }
        if (!c.presets.isEmpty() && !sectionIgnored) {
            static const char *const keys[] = {"I1", "I2", "I3", "Ix", "Iy",    "Iz",           "wx",  "wy",
                                               "wz", "Wx", "Wy", "Wz", "Speed", "iterPerFrame", "Body"};
            for (const char *k : keys)
                if (lineKey == QLatin1String(k)) c.recognised = true;
        }

        if (!momentsSeen && line.startsWith(QLatin1String("MomentsFromShape"))) {
            c.momentsFromShape = valueField(line).trimmed() != QLatin1String("0");
            momentsSeen = true;
        }

        // Keys before the first header have no preset to go to.
        if (c.presets.isEmpty() || sectionIgnored) continue;

        const QStringList pieces = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        const QString &key = pieces.at(0);
        const double v = pieces.at(1).toDouble();
        Preset &p = c.presets.last();
        if (key == QLatin1String("I1") || key == QLatin1String("Ix"))
            p.ix = v;
        else if (key == QLatin1String("I2") || key == QLatin1String("Iy"))
            p.iy = v;
        else if (key == QLatin1String("I3") || key == QLatin1String("Iz"))
            p.iz = v;
        else if (key == QLatin1String("wx"))
            p.wx = v * kTurnsToRad;
        else if (key == QLatin1String("wy"))
            p.wy = v * kTurnsToRad;
        else if (key == QLatin1String("wz"))
            p.wz = v * kTurnsToRad;
        else if (key == QLatin1String("Wx"))
            p.wx = v;
        else if (key == QLatin1String("Wy"))
            p.wy = v;
        else if (key == QLatin1String("Wz"))
            p.wz = v;
        else if (key == QLatin1String("Speed"))
            p.speed = v;
        else if (key == QLatin1String("Body"))
            // The whole rest of the line: a file name may hold "=" as well.
            p.body = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        else if (key == QLatin1String("iterPerFrame")) {
            p.iterPerFrame = truncateToInt(v);
            ++c.iterPerFrameLines;
        }
    }

    // Files from before "iterPerFrame" existed, or only partly updated ones, run with the
    // default sub-step count everywhere. Lines are counted, not presets.
    if (!c.presets.isEmpty() && c.iterPerFrameLines < c.presets.size()) {
        for (Preset &p : c.presets) p.iterPerFrame = 1000;
    }
    if (!colorSeen) c.color = QColor(Qt::black);
    if (!lineWidthSeen) c.lineWidth = 1.0f;
    return c;
}

SettingsContent readSettingsText(const QString &text)
{
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    return readSettings(in);
}

QString settingsText(const QColor &color, float lineWidth, const QList<Preset> &presets, bool exactMotion,
                     bool momentsFromShape, const QString &motion)
{
    // An invalid colour has no components; it is stored as black.
    const QString rgb = color.isValid() ? color.name(QColor::HexRgb).mid(1) : QStringLiteral("000000");

    QString s;
    s += QLatin1String("Color=") + rgb + QLatin1Char('\n');
    s += QLatin1String("LineWidth=") + formatNumber(double(lineWidth)) + QLatin1Char('\n');
    if (!motion.isEmpty() && motion.compare(QLatin1String("Classic"), Qt::CaseInsensitive) != 0)
        s += QLatin1String("Motion=") + motion + QLatin1Char('\n');
    else if (motion.isEmpty() && exactMotion)
        s += QLatin1String("Motion=Exact\n");
    if (!momentsFromShape) s += QLatin1String("MomentsFromShape=0\n");
    s += QLatin1Char('\n');
    for (const Preset &p : presets) {
        // An empty name marks a slot that is not kept.
        if (p.name.isEmpty()) continue;
        s += QLatin1Char('[') + p.name + QLatin1String("]\n");
        if (!p.body.isEmpty()) s += QLatin1String("Body=") + p.body + QLatin1Char('\n');
        s += QLatin1String("Ix=") + formatNumber(p.ix) + QLatin1Char('\n');
        s += QLatin1String("Iy=") + formatNumber(p.iy) + QLatin1Char('\n');
        s += QLatin1String("Iz=") + formatNumber(p.iz) + QLatin1Char('\n');
        s += QLatin1String("Wx=") + formatNumber(p.wx) + QLatin1Char('\n');
        s += QLatin1String("Wy=") + formatNumber(p.wy) + QLatin1Char('\n');
        s += QLatin1String("Wz=") + formatNumber(p.wz) + QLatin1Char('\n');
        s += QLatin1String("Speed=") + formatNumber(p.speed) + QLatin1Char('\n');
        s += QLatin1String("iterPerFrame=") + QString::number(p.iterPerFrame) + QLatin1Char('\n');
        s += QLatin1Char('\n');
    }
    return s;
}

void writeSettings(QTextStream &out, const QColor &color, float lineWidth, const QList<Preset> &presets,
                   bool exactMotion, bool momentsFromShape, const QString &motion)
{
    out << settingsText(color, lineWidth, presets, exactMotion, momentsFromShape, motion);
}

} // namespace kvelta
