// SPDX-License-Identifier: GPL-3.0-or-later
// The presets file: a small line-oriented text format, read and written without any widgets.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QTextStream;

namespace kvelta {

// Presets the table can hold; sections past this are ignored on reading.
constexpr int kMaxPresets = 500;

struct Preset {
    QString name;
    double ix = 1, iy = 1, iz = 1; // principal moments of inertia
    double wx = 0, wy = 0, wz = 0; // body-frame angular velocity, rad/s
    double speed = 1;
    int iterPerFrame = 1000;
    // "Body=": the mesh file the preset turns, a name looked up like the data files; empty for a
    // preset that keeps whatever body is shown.
    QString body;
};

struct SettingsContent {
    QColor color = QColor(Qt::black); // black when the file has no colour line; may be invalid
    float lineWidth = 1.0f;           // 1 when the file has no line-width line
    bool exactMotion = false;         // "Motion=Exact"; any other value, or none, is the classic method
    QString motion;                   // the value of "Motion=" as written (trimmed); empty without one
    bool momentsFromShape = true;     // "MomentsFromShape=0" turns it off; on when the file has no such line
    QList<Preset> presets;            // at most kMaxPresets
    int iterPerFrameLines = 0;        // "iterPerFrame" lines that belong to the kept presets
    // The appearance lines ("Color", "LineWidth", "Motion", "MomentsFromShape") or a preset
    // section holding a key of the format were seen: without either, the text is something other
    // than a settings file, even when it has lines in brackets.
    bool recognised = false;
};

// Reads the whole stream. Never fails: unknown lines are skipped. When fewer
// "iterPerFrame" lines were read than presets, every preset gets 1000 sub-steps.
SettingsContent readSettings(QTextStream &in);
SettingsContent readSettingsText(const QString &text);

// Writes the display lines and every preset with a non-empty name. "Motion=" is written only for
// a method other than the classic one: motion when it is not empty, else "Exact" for exactMotion; "MomentsFromShape=0"
// only when it is off and "Body=" only for presets that have a body, so that a file without them reads as before, in
// this version and older ones.
void writeSettings(QTextStream &out, const QColor &color, float lineWidth, const QList<Preset> &presets,
                   bool exactMotion = false, bool momentsFromShape = true, const QString &motion = QString());
QString settingsText(const QColor &color, float lineWidth, const QList<Preset> &presets, bool exactMotion = false,
                     bool momentsFromShape = true, const QString &motion = QString());

// Whether a preset name reads back from the file exactly as written: not empty, no blank at
// either end (the reader trims lines), no "[", "]", "=" or "#" (the section and key syntax and
// comments) and no line break or control character other than a tab.
bool isStorablePresetName(const QString &name);

// "%g" with six significant digits and "." whatever the locale (1e+06 for one million).
QString formatNumber(double v);

} // namespace kvelta
