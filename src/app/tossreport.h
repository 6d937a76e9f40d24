// SPDX-License-Identifier: GPL-3.0-or-later
// The tosses of gyroscope recordings as CSV, one row per toss: what `kvelta --tosses FILE…`
// prints and what the Tosses window exports.
#pragma once

#include <QString>
#include <QStringList>

#include "poinsot.h"
#include "tosses.h"

namespace kvelta {

// The header line, without its line break.
QString tossCsvHeader();

// One row per toss of `fit`, each ending in a line break; `file` as given on the command line.
QString tossCsvRows(const QString &file, const JointFit &fit);

struct TossReport {
    int exitCode = 0; // 0, or 2 when a file could not be read
    QString out;      // the CSV, header included
    QString err;      // a line per unreadable file and per note of the reader
};

// Reads and fits each file; `moments`, when given, fixes the moments; `drag` fits the air drag as
// well (the columns stay the same: the moments, ω₀ and RMS are then the drag fit's).
TossReport reportTosses(const QStringList &files, const Vector3 *moments = nullptr, bool drag = false);

} // namespace kvelta
