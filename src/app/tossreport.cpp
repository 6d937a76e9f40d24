// SPDX-License-Identifier: GPL-3.0-or-later
#include "tossreport.h"

#include <QCoreApplication>

#include "gyrorecording.h"

namespace kvelta {

namespace {

// Seven significant digits, so 12.3456789 gives 12.34568. QString::number ignores the user's
// locale: the decimal mark is a dot and can't be taken for the comma between fields.
QString number(double v)
{
    return QString::number(v, 'g', 7);
}

// A field as CSV wants it: quoted when it holds a separator, a quote or a line break.
QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled too:
    // a"b,c becomes "a""b,c".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString tossCsvHeader()
{
    // These 16 names must keep the order in which tossCsvRows appends its cells; nothing checks
    // one against the other.
    return QStringLiteral("file,toss,start_s,end_s,duration_s,omega_mean_rad_s,flips,I1,I2,I3,w0x,w0y,w0z,rms_rad_s,"
                          "period_measured_s,period_fit_s");
}

QString tossCsvRows(const QString &file, const JointFit &fit)
{
    QString rows;
    for (std::size_t k = 0; k < fit.tosses.size(); ++k) {
        const TossFit &f = fit.tosses[k];
        // Tosses count from 1 here, while the index into fit.tosses starts at 0.
        QStringList cells{field(file),
                          QString::number(k + 1),
                          number(f.toss.start),
                          number(f.toss.end),
                          number(f.toss.duration()),
                          number(f.toss.meanRate),
                          QString::number(f.flips ? 1 : 0)};
        // A moment the toss does not tell is left empty rather than made up.
        for (int j = 0; j < 3; ++j) cells << (f.illDetermined[j] ? QString() : number(f.moments(j)));
        for (int j = 0; j < 3; ++j) cells << number(f.w0(j));
        cells << number(f.rms);
        // A period is written only for a toss that flips and has a positive value; otherwise an
        // empty cell holds the column's place.
        cells << (f.flips && f.periodMeasured > 0 ? number(f.periodMeasured) : QString());
        cells << (f.flips && f.periodFit > 0 ? number(f.periodFit) : QString());
        rows += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return rows;
}

TossReport reportTosses(const QStringList &files, const Vector3 *moments, bool drag)
{
    TossReport report;
    report.out = tossCsvHeader() + QLatin1Char('\n');
    FitOptions options;
    options.fitDrag = drag;
    // Moments given by the caller apply to every file; with null the options keep their defaults.
    if (moments) {
        options.fixedMoments = true;
        options.moments = *moments;
    }
    for (const QString &file : files) {
        GyroSeries series;
        GyroReadReport read;
        const QString prefix = QStringLiteral("kvelta: ") + file + QStringLiteral(": ");
        // An unreadable file adds no rows and the rest are still fitted, but the exit code stays
        // 2.
        if (!readGyroRecording(file, series, read)) {
            report.err += prefix + read.error + QLatin1Char('\n');
            report.exitCode = 2;
            continue;
        }
        // Notes go to err, which keeps out pure CSV, and leave the exit code alone.
        for (const QString &note : read.notes) report.err += prefix + note + QLatin1Char('\n');
        report.out += tossCsvRows(file, fitTosses(series, options));
    }
    return report;
}

} // namespace kvelta
