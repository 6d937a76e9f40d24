// SPDX-License-Identifier: GPL-3.0-or-later
#include "gyrorecording.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace kvelta {

namespace {

// Notes past this many are counted, not listed: a recording with a fault on every row would
// otherwise bury the first, telling ones.
constexpr int kMaxNotes = 20;

// A view into the caller's line, not a copy: it is good only until that buffer is filled again.
struct Field {
    const char *begin;
    int size;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// Splits one line at the separator outside double quotes; each field without its surrounding
// blanks and quotes.
void splitLine(const char *line, int size, char separator, std::vector<Field> &fields)
{
    fields.clear();
    int i = 0;
    while (true) {
        // With tabs as separators a tab is no blank, or empty cells would vanish: a row of 1, tab,
        // tab, 3 has to give three fields.
        const bool tabSeparated = separator == '\t';
        while (i < size && isBlank(line[i]) && !(tabSeparated && line[i] == '\t')) ++i;
        int start = i, end = i;
        if (i < size && line[i] == '"') {
            // Separators inside the quotes belong to the field; whatever follows the closing quote
            // up to the next separator is dropped.
            start = ++i;
            while (i < size && line[i] != '"') ++i;
            end = i;
            if (i < size) ++i;
            while (i < size && line[i] != separator) ++i;
        } else {
            while (i < size && line[i] != separator) ++i;
            end = i;
            while (end > start && isBlank(line[end - 1]) && !(tabSeparated && line[end - 1] == '\t')) --end;
        }
        fields.push_back({line + start, end - start});
        if (i >= size || line[i] != separator) break;
        ++i;
    }
    // A line break is not a field of its own.
    if (fields.size() == 1 && fields[0].size == 0) fields.clear();
}

// The two failures weigh differently in readGyroCsv(): NotFinite costs one row, NotANumber refuses
// the whole file.
enum class Number { Ok, NotFinite, NotANumber };

Number parseNumber(const Field &f, bool decimalComma, double &value)
{
    if (f.size == 0) return Number::NotFinite; // an empty cell: the sensor had no value
    char buf[64];
    if (f.size >= int(sizeof buf)) return Number::NotANumber;
    int n = 0;
    // from_chars knows only the point, so a decimal comma is swapped in the copy: "1,5" is read as
    // 1.5.
    for (int i = 0; i < f.size; ++i) buf[n++] = (decimalComma && f.begin[i] == ',') ? '.' : f.begin[i];
    const char *first = buf;
    // from_chars takes a minus sign but no plus.
    if (*first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, buf + n, value);
    // The number has to fill the field, so "12abc" is text. This comes before the range check:
    // "1e999" is used up whole and counts as not finite, as do "nan" and "inf".
    if (ptr != buf + n) return Number::NotANumber;
    if (ec == std::errc::result_out_of_range) return Number::NotFinite;
    if (ec != std::errc()) return Number::NotANumber;
    return std::isfinite(value) ? Number::Ok : Number::NotFinite;
}

QString fieldText(const Field &f)
{
    return QString::fromUtf8(f.begin, std::min(f.size, 40));
}

// The first line of `head` and the lines after it, up to a few.
QList<QByteArray> headLines(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    if (!head.endsWith('\n') && lines.size() > 1) lines.removeLast(); // cut short by the peek
    // With the byte order mark left on, a first column named "time" would not start with that
    // word.
    if (!lines.isEmpty() && lines.first().startsWith("\xEF\xBB\xBF")) lines.first().remove(0, 3);
    while (lines.size() > 6) lines.removeLast();
    return lines;
}

} // namespace

// Takes the separator from the first line, the decimal mark from the lines after it, then the
// columns from the header's names. complete() tells whether enough was found to read by.
GyroCsvLayout guessGyroCsvLayout(const QByteArray &head)
{
    GyroCsvLayout layout;
    const QList<QByteArray> lines = headLines(head);
    if (lines.isEmpty()) return layout;
    const QByteArray &first = lines.first();
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : first) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    // One tab outside quotes decides it, then one semicolon; a comma is the last choice because it
    // may be a decimal mark.
    layout.separator = tabs > 0 ? '\t' : semicolons > 0 ? ';' : ',';
    // A comma inside a field of a tab- or semicolon-separated row is a decimal comma.
    if (layout.separator != ',')
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].contains(',')) layout.decimalComma = true;

    std::vector<Field> fields;
    splitLine(first.constData(), int(first.size()), layout.separator, fields);
    bool allNumbers = !fields.empty();
    for (const Field &f : fields) {
        double v;
        if (parseNumber(f, layout.decimalComma, v) != Number::Ok) allNumbers = false;
    }
    layout.header = !allNumbers;
    std::vector<int> rates, gyros;
    for (int i = 0; i < int(fields.size()); ++i) {
        const QString name =
            layout.header ? QString::fromUtf8(fields[i].begin, fields[i].size) : QString::number(i + 1);
        layout.columns << name;
        // Without names there is nothing to guess by; time, x, y and z stay −1 for the user to
        // pick.
        if (!layout.header) continue;
        const QString lower = name.toLower();
        const bool ms = lower.contains(QLatin1String("(ms)")) || lower.contains(QLatin1String("[ms]"))
                        || lower.endsWith(QLatin1String("_ms")) || lower.endsWith(QLatin1String(" ms"));
        // Only the first match becomes the time, and it skips the rate tests below. "Time (ms)"
        // sets 0.001, so 250 is read as 0.25 s.
        if (layout.time < 0
            && (lower.startsWith(QLatin1String("time")) || lower.startsWith(QLatin1String("t "))
                || lower == QLatin1String("t") || lower.contains(QLatin1String("(s)")) || ms)) {
            layout.time = i;
            layout.timeScale = ms ? 0.001 : 1.0;
            continue;
        }
        if (lower.contains(QLatin1String("abs"))) continue; // |ω|, not a component
        const bool degrees = lower.contains(QLatin1String("deg/s")) || lower.contains(QString::fromUtf8("°/s"))
                             || lower.contains(QLatin1String("dps"));
        if (lower.contains(QLatin1String("rad/s")) || degrees) {
            rates.push_back(i);
            if (lower.contains(QLatin1String("gyr"))) gyros.push_back(i);
            // One scale serves all three components; in degrees, a rate of 180 becomes π rad/s.
            if (degrees) layout.rateScale = M_PI / 180.0;
        }
    }
    // phyphox's own names first; else the first three columns in rad/s or deg/s.
    const std::vector<int> &pick = gyros.size() >= 3 ? gyros : rates;
    // The order of the columns decides which is x, y and z, not their names; with fewer than three
    // all stay −1.
    if (pick.size() >= 3) {
        layout.x = pick[0];
        layout.y = pick[1];
        layout.z = pick[2];
    }
    return layout;
}

// Each row is split, checked for width, parsed and compared with the last kept time before it is
// appended, so the appended times rise strictly. Faults that make the file unusable go through
// fail(), the harmless ones through note().
bool readGyroCsv(QIODevice &in, const GyroCsvLayout &layout, GyroSeries &out, GyroReadReport &report)
{
    out = GyroSeries();
    report = GyroReadReport();
    // Empties out again so that no part of a refused recording is left; notes and droppedRows
    // gathered so far stay in the report.
    auto fail = [&](const QString &why) {
        out = GyroSeries();
        report.error = why;
        return false;
    };
    if (!layout.complete())
        return fail(QCoreApplication::translate("GyroRecording",
                                                "Pick the time column and the three angular velocity columns."));
    // Columns count from 0: with the time in 0 and the rates in 1, 2 and 5, a row needs 6 fields.
    // Further fields are ignored.
    const int needed = std::max({layout.time, layout.x, layout.y, layout.z}) + 1;
    const int columns[4] = {layout.time, layout.x, layout.y, layout.z};
    int extraNotes = 0;
    auto note = [&](const QString &text) {
        if (report.notes.size() < kMaxNotes)
            report.notes << text;
        else
            ++extraNotes;
    };

    // Room for the longest line, its line feed and the zero that readLine() puts at the end.
    std::vector<char> buffer(kMaxGyroLine + 2);
    std::vector<Field> fields;
    qint64 line = 0;
    qint64 shortLine = 0; // a row cut short: harmless only as the last one
    int shortFields = 0;
    double previous = 0, typical = 0;
    bool any = false, headerSeen = !layout.header;
    while (true) {
        const qint64 n = in.readLine(buffer.data(), qint64(buffer.size()));
        // The loop ends the same way at the end of the data and on a read error;
        // readGyroRecording() asks the zip entry afterwards which it was.
        if (n <= 0) break;
        ++line;
        if (n == qint64(buffer.size()) - 1 && buffer[std::size_t(n - 1)] != '\n')
            return fail(QCoreApplication::translate("GyroRecording", "Line %1 is longer than %2 characters.")
                            .arg(line)
                            .arg(kMaxGyroLine));
        const char *text = buffer.data();
        int size = int(n);
        if (line == 1 && size >= 3 && std::equal(text, text + 3, "\xEF\xBB\xBF")) {
            text += 3;
            size -= 3;
        }
        splitLine(text, size, layout.separator, fields);
        if (fields.empty()) continue; // a blank line
        if (!headerSeen) {
            headerSeen = true;
            if (int(fields.size()) < needed)
                return fail(QCoreApplication::translate(
                                "GyroRecording", "Line %1: the header names %2 columns, the chosen ones need %3.")
                                .arg(line)
                                .arg(fields.size())
                                .arg(needed));
            continue;
        }
        // Another row follows the short one, so it wasn't the last and the file is refused. Blank
        // lines don't get here.
        if (shortLine)
            return fail(QCoreApplication::translate("GyroRecording", "Line %1: %2 columns where %3 are needed.")
                            .arg(shortLine)
                            .arg(shortFields)
                            .arg(needed));
        if (int(fields.size()) < needed) {
            shortLine = line;
            shortFields = int(fields.size());
            continue;
        }
        double v[4];
        bool finite = true;
        // All four are parsed even after a value that isn't finite, so text in a later column
        // still refuses the file.
        for (int k = 0; k < 4; ++k) {
            const Field &f = fields[std::size_t(columns[k])];
            switch (parseNumber(f, layout.decimalComma, v[k])) {
            case Number::Ok: break;
            case Number::NotFinite: finite = false; break;
            case Number::NotANumber:
                return fail(QCoreApplication::translate("GyroRecording", "Line %1, column %2: “%3” is not a number.")
                                .arg(line)
                                .arg(columns[k] + 1)
                                .arg(fieldText(f)));
            }
        }
        if (!finite) {
            note(QCoreApplication::translate("GyroRecording",
                                             "Line %1: a value that is not a finite number; the row is left out.")
                     .arg(line));
            ++report.droppedRows;
            continue;
        }
        const double t = v[0] * layout.timeScale;
        if (any) {
            if (t < previous)
                return fail(
                    QCoreApplication::translate("GyroRecording", "Line %1: the time goes back from %2 s to %3 s.")
                        .arg(line)
                        .arg(previous)
                        .arg(t));
            if (t == previous) {
                note(
                    QCoreApplication::translate("GyroRecording", "Line %1: the time %2 s repeats; the row is left out.")
                        .arg(line)
                        .arg(t));
                ++report.droppedRows;
                continue;
            }
            const double dt = t - previous;
            // At a typical step of 0.01 s, one of 0.06 s is noted; the row itself is kept.
            if (typical > 0 && dt > 5 * typical)
                note(QCoreApplication::translate("GyroRecording", "Line %1: %2 s without samples before this row.")
                         .arg(line)
                         .arg(dt));
            // A running mean that ignores steps of three times its value or more, so a gap doesn't
            // raise it: from 0.01 s, a step of 0.02 s makes it 0.011 s and one of 0.04 s changes
            // nothing.
            typical = typical == 0 ? dt : dt < 3 * typical ? 0.9 * typical + 0.1 * dt : typical;
        }
        // Room for the whole file at the first row's length: growing by doubling would hold up to
        // twice the samples, and three times while a column moves. Never more rows than a row
        // of four one-digit numbers would make.
        if (!any && in.size() > 0) {
            // For 1,000,000 bytes and a first row of 50: 20,000 rows, a tenth more plus 16 is
            // 22,016, well under the cap of 125,000.
            const qint64 rows = std::min(in.size() / std::max<qint64>(n, 1) * 11 / 10 + 16, in.size() / 8);
            out.reserve(std::size_t(rows));
        }
        out.append(t, v[1] * layout.rateScale, v[2] * layout.rateScale, v[3] * layout.rateScale);
        previous = t;
        any = true;
    }
    if (line == 0) return fail(QCoreApplication::translate("GyroRecording", "The file is empty."));
    // Still set after the loop, so no row came after it.
    if (shortLine) {
        note(QCoreApplication::translate("GyroRecording", "Line %1: the last row is cut short; it is left out.")
                 .arg(shortLine));
        ++report.droppedRows;
    }
    if (out.size() < 2)
        return fail(QCoreApplication::translate("GyroRecording", "The file holds fewer than two samples."));
    // With 25 notes, 20 are listed and this line stands for the other 5; a refused file doesn't
    // get it.
    if (extraNotes > 0)
        report.notes << QCoreApplication::translate("GyroRecording", "… and %1 more like these.").arg(extraNotes);
    return true;
}

namespace {

bool readPhyphoxCsv(QIODevice &in, GyroSeries &out, GyroReadReport &report)
{
    const QByteArray head = in.peek(8192);
    if (head.isEmpty()) {
        out = GyroSeries();
        report = GyroReadReport();
        report.error = QCoreApplication::translate("GyroRecording", "The file is empty.");
        return false;
    }
    const GyroCsvLayout layout = guessGyroCsvLayout(head);
    // Checked before complete(), which fails without a header too and would give the less fitting
    // message.
    if (!layout.header) {
        out = GyroSeries();
        report = GyroReadReport();
        report.error = QCoreApplication::translate("GyroRecording",
                                                   "Line 1: no header naming the time and angular velocity columns.");
        return false;
    }
    if (!layout.complete()) {
        out = GyroSeries();
        report = GyroReadReport();
        report.error = QCoreApplication::translate("GyroRecording",
                                                   "Line 1: no “Time (s)” and “Gyroscope x/y/z (rad/s)” columns.");
        return false;
    }
    return readGyroCsv(in, layout, out, report);
}

} // namespace

bool readGyroRecording(const QString &path, GyroSeries &out, GyroReadReport &report)
{
    out = GyroSeries();
    report = GyroReadReport();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.error = QCoreApplication::translate("GyroRecording", "Can't open the file: %1").arg(file.errorString());
        return false;
    }
    // These four bytes open a zip's first entry. Peeking keeps them for the CSV reader if it's no
    // zip.
    if (!file.peek(4).startsWith("PK\x03\x04")) return readPhyphoxCsv(file, out, report);
    file.close();

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        report.error = QCoreApplication::translate("GyroRecording", "The zip archive can't be read.");
        return false;
    }
    // phyphox writes "Raw Data.csv" at the top; a zip repacked by hand may hold it in a folder.
    const QString wanted = QStringLiteral("Raw Data.csv");
    bool found = zip.setCurrentFile(wanted);
    if (!found) {
        const QStringList names = zip.getFileNameList();
        // The slash keeps out names that merely end alike, such as "My Raw Data.csv".
        for (const QString &name : names)
            if (name.endsWith(QLatin1Char('/') + wanted)) found = zip.setCurrentFile(name);
    }
    if (!found) {
        report.error = QCoreApplication::translate("GyroRecording", "The zip archive holds no “Raw Data.csv”.");
        return false;
    }
    // Reads the archive's current file, so setCurrentFile() has to come first; declared after zip,
    // it is also destroyed before it.
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        report.error = QCoreApplication::translate("GyroRecording", "The zip archive can't be read.");
        return false;
    }
    const bool ok = readPhyphoxCsv(entry, out, report);
    // A damaged entry can look like a shorter recording, because the reader takes a read error for
    // the end. The samples read until then are dropped.
    if (ok && entry.getZipError() != UNZ_OK) {
        out = GyroSeries();
        report.error = QCoreApplication::translate("GyroRecording", "The zip archive can't be read.");
        return false;
    }
    return ok;
}

} // namespace kvelta
