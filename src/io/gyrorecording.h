// SPDX-License-Identifier: GPL-3.0-or-later
// Reading gyroscope recordings: phyphox's export (its zip, or the "Raw Data.csv" alone in any of
// its dialects: comma with a decimal point, tab or semicolon with a decimal point or comma) and
// any other CSV whose time and angular-velocity columns the user picks.
//
// The text is read a line at a time, so a long recording costs only its samples. What cannot be
// read safely is refused with a message naming the line: no header, a missing column, text where
// a number belongs, time going back, a line longer than kMaxGyroLine. What can be left out
// without harm to the rest is left out and reported, with its line: a row with a value that is
// not a finite number, a repeated time, a last row cut short. A gap in the time is kept and
// reported (the tosses are found on each side of it).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "gyroseries.h"

class QIODevice;

namespace kvelta {

// The longest line read; a longer one is refused (no recording has lines near this).
constexpr int kMaxGyroLine = 64 * 1024;

// How a CSV is laid out and which of its columns hold the time and ω.
struct GyroCsvLayout {
    char separator = ',';
    bool decimalComma = false;
    bool header = true;  // the first line names the columns
    QStringList columns; // the header's names, or "1", "2", … without one
    int time = -1, x = -1, y = -1, z = -1;
    double timeScale = 1.0; // to seconds: 0.001 for milliseconds
    double rateScale = 1.0; // to rad/s: π/180 for degrees per second
    bool complete() const { return time >= 0 && x >= 0 && y >= 0 && z >= 0; }
};

struct GyroReadReport {
    QString error;     // why nothing was read; empty when the recording was read
    QStringList notes; // what was left out or noticed, one line each, line numbers included
    int droppedRows = 0;
};

// Guesses the separator, the decimal mark and the columns from the first lines of a CSV (the
// header and a few rows): phyphox's gyroscope columns by name, else time and ω by their names'
// units ("(s)", "(ms)", "rad/s", "deg/s", "°/s"); columns not found stay −1.
GyroCsvLayout guessGyroCsvLayout(const QByteArray &head);

// Reads the rows of a CSV with the given layout into `out` (cleared first). False with
// report.error set when the recording cannot be used.
bool readGyroCsv(QIODevice &in, const GyroCsvLayout &layout, GyroSeries &out, GyroReadReport &report);

// A phyphox recording from a file: its zip or its CSV, told apart by their contents. The CSV's
// layout is guessed; a CSV without phyphox's gyroscope columns is refused with a message that
// says so (the dialog picks the columns of other CSVs).
bool readGyroRecording(const QString &path, GyroSeries &out, GyroReadReport &report);

} // namespace kvelta
