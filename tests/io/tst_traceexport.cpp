// SPDX-License-Identifier: GPL-3.0-or-later
// The OBJ polyline writer on buffers filled by the test.
#include <QtTest>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "traceexport.h"

namespace {

// The writer takes a reference to an array of exactly three traces, so switched-off ones must be
// passed too. The sink here accepts each block and joins the blocks, so the result doesn't depend
// on how the output is split. ok may be null when a test only needs the text.
std::string write(const kvelta::TraceRef (&traces)[3], bool *ok = nullptr)
{
    std::string out;
    const bool r = kvelta::writeTraceObj(traces, [&out](const char *d, std::size_t n) {
        out.append(d, n);
        return true;
    });
    if (ok) *ok = r;
    return out;
}

// A trace's end index is 2 plus the number of doubles in use: three points are 9 doubles and end
// at 11, and an empty trace ends at 2. This form suits buffers that are used to their last
// element.
int endFor(const std::vector<double> &points)
{
    return int(points.size()) + 2;
}

} // namespace

class TestTraceExport : public QObject
{
    Q_OBJECT

private slots:
    void exampleFile()
    {
        // X holds three points, Z two, Y is switched off; each buffer also has room for the
        // next point, which must not be written.
        std::vector<double> x = {0.48, 0.6, 0.64, 0.4712, 0.6081, 0.6389, 0.4623, 0.6161, 0.6377, 9, 9, 9};
        // Y holds one complete point, so only its false flag can keep it out of the file.
        std::vector<double> y = {0.1, 0.2, 0.3};
        std::vector<double> z = {-0.36, -0.8, 0.48, -0.3521, -0.8049, 0.4776, 7, 7, 7};
        // X ends at 11, although its buffer holds 12 doubles, and Z at 8 out of 9. Vertex numbers
        // run on through the file: X takes 1 to 3, so Z's only segment is "f 4 5".
        const kvelta::TraceRef traces[3] = {
            {"XLine", x.data(), 2 + 9, true}, {"YLine", y.data(), 2 + 3, false}, {"ZLine", z.data(), 2 + 6, true}};
        QCOMPARE(QString::fromStdString(write(traces)), QStringLiteral("#kvelta export:\n"
                                                                       "o XLine\n"
                                                                       "v 0.480000 0.600000 0.640000\n"
                                                                       "v 0.471200 0.608100 0.638900\n"
                                                                       "v 0.462300 0.616100 0.637700\n"
                                                                       "f 1 2\n"
                                                                       "f 2 3\n"
                                                                       "o ZLine\n"
                                                                       "v -0.360000 -0.800000 0.480000\n"
                                                                       "v -0.352100 -0.804900 0.477600\n"
                                                                       "f 4 5\n"));
    }

    void sections_data()
    {
        QTest::addColumn<bool>("xOn");
        QTest::addColumn<int>("xPoints");
        QTest::addColumn<bool>("yOn");
        QTest::addColumn<int>("yPoints");
        QTest::addColumn<bool>("zOn");
        QTest::addColumn<int>("zPoints");
        QTest::addColumn<QString>("expected");

        // Each trace has two points here, so an empty result can only come from the flags.
        QTest::newRow("all off: header only")
            << false << 2 << false << 2 << false << 2 << QStringLiteral("#kvelta export:\n");
        QTest::newRow("cleared trace: object line only")
            << true << 0 << false << 0 << false << 0 << QStringLiteral("#kvelta export:\no XLine\n");
        QTest::newRow("one point: no face")
            << false << 0 << true << 1 << false << 0
            << QStringLiteral("#kvelta export:\no YLine\nv 1.000000 -0.000000 0.250000\n");
        // X has three points but is off, so it must not use up any vertex numbers: Y gets 1 and 2,
        // Z gets 3 and 4.
        QTest::newRow("Y and Z: numbered from Y")
            << false << 3 << true << 2 << true << 2
            << QStringLiteral("#kvelta export:\no YLine\n"
                              "v 1.000000 -0.000000 0.250000\nv 2.000000 -1.000000 0.250000\nf 1 2\n"
                              "o ZLine\n"
                              "v 1.000000 -0.000000 0.250000\nv 2.000000 -1.000000 0.250000\nf 3 4\n");
    }

    void sections()
    {
        QFETCH(bool, xOn);
        QFETCH(int, xPoints);
        QFETCH(bool, yOn);
        QFETCH(int, yPoints);
        QFETCH(bool, zOn);
        QFETCH(int, zPoints);
        QFETCH(QString, expected);
        // Point k is (k + 1, -k, 0.25); -0.0 keeps its sign, as printf writes it.
        std::vector<double> buf;
        // Four points are one more than the largest count in the rows, so there is always data
        // behind a trace's end that would show up if the writer ran past it. All three traces read
        // this same buffer.
        for (int k = 0; k < 4; ++k) {
            buf.push_back(k + 1);
            buf.push_back(k == 0 ? -0.0 : -double(k));
            buf.push_back(0.25);
        }
        const kvelta::TraceRef traces[3] = {{"XLine", buf.data(), 2 + 3 * xPoints, xOn},
                                            {"YLine", buf.data(), 2 + 3 * yPoints, yOn},
                                            {"ZLine", buf.data(), 2 + 3 * zPoints, zOn}};
        QCOMPARE(QString::fromStdString(write(traces)), expected);
    }

    // The fast formatter must give exactly printf's "%.6f" bytes, ties and all.
    void sameBytesAsPrintf()
    {
        std::vector<double> pts;
        quint64 seed = 12345;
        // A generator with a fixed seed, wrapping modulo 2^64, gives the same values on every run,
        // so a failure can be repeated.
        for (int i = 0; i < 30000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift leaves 53 bits, which a double holds exactly, so u lies in [0, 1). The
            // next line spreads it over [-1, 1) for each point's first coordinate and over [-1000,
            // 1000) for the other two.
            const double u = double(seed >> 11) / double(1ULL << 53);
            pts.push_back((u * 2 - 1) * (i % 3 == 0 ? 1.0 : 1000.0));
        }
        // Edge cases: ties, negative values that round to zero but keep their sign, carries that
        // add a digit (999.9999995), and a number of 301 digits before the point.
        for (double v : {0.0000005, -0.0000005, 0.0000015, 0.1234565, 1e-7, -1e-7, 0.9999995, 123456789.0, 999.9999995,
                         -999.9999995, 999.9999994, 1000.0, -0.0, 0.0, 1e300, -1e-300})
            pts.push_back(v);
        // Values on and next to the ties of the sixth decimal, where a scaled shortcut could
        // round the wrong way.
        for (int k = 0; k < 3000; ++k) {
            // For k = 1 this is 0.007919 + 0.0000005 + 0.1 = 0.1079195, halfway between two
            // six-decimal values up to the rounding of a double. The result stays below 1.6, so
            // nextafter towards 2.0 below always moves up.
            const double tie = (k * 7919 % 1000000) / 1e6 + 5e-7 + (k % 7) * 0.1;
            pts.push_back(tie);
            pts.push_back(std::nextafter(tie, 0.0));
            pts.push_back(-std::nextafter(tie, 2.0));
        }
        while (pts.size() % 3) pts.push_back(0.5);
        // The padding above completes the last point, so the end index covers whole points only. Y
        // and Z are off and have no buffer at all.
        const kvelta::TraceRef traces[3] = {
            {"XLine", pts.data(), endFor(pts), true}, {"YLine", nullptr, 2, false}, {"ZLine", nullptr, 2, false}};
        const std::string got = write(traces);

        std::string expected = "#kvelta export:\no XLine\n";
        char line[1200]; // room for three of the longest doubles
        const std::size_t n = pts.size() / 3;
        for (std::size_t k = 0; k < n; ++k) {
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", pts[3 * k], pts[3 * k + 1], pts[3 * k + 2]);
            expected += line;
        }
        // The faces follow all the vertices of their object, and n points give n - 1 of them,
        // numbered from 1 as OBJ requires.
        for (std::size_t i = 1; i < n; ++i) {
            std::snprintf(line, sizeof line, "f %zu %zu\n", i, i + 1);
            expected += line;
        }
        // The strings hold thousands of lines, so they are compared directly and only the first
        // line that differs is reported.
        if (got != expected) {
            std::size_t i = 0;
            while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
            const std::size_t from = expected.rfind('\n', i) + 1;
            QFAIL(qPrintable(QStringLiteral("first difference in line \"%1\", written \"%2\"")
                                 .arg(QString::fromStdString(expected.substr(from, expected.find('\n', i) - from)),
                                      QString::fromStdString(got.substr(from, got.find('\n', i) - from)))));
        }
    }

    void commaLocaleKeepsThePoint()
    {
        // This changes the locale of the whole process, and QLocale's default is switched as well,
        // so that neither the C library nor Qt can bring in a decimal comma unnoticed.
        if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) QSKIP("ru_RU.UTF-8 locale not installed");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        std::vector<double> p = {0.5, -1.25, 3.0};
        const kvelta::TraceRef traces[3] = {
            {"XLine", p.data(), 5, true}, {"YLine", nullptr, 2, false}, {"ZLine", nullptr, 2, false}};
        const std::string out = write(traces);
        // Both locales are put back before the comparison, because a failing QCOMPARE returns at
        // once and would leave them set for the tests that follow.
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        QCOMPARE(QString::fromStdString(out),
                 QStringLiteral("#kvelta export:\no XLine\nv 0.500000 -1.250000 3.000000\n"));
    }

    void failingSinkIsReported()
    {
        // At 29 bytes a vertex line, 100000 points make about 2.9 MB, enough for the writer to
        // need more than one block.
        std::vector<double> p(3 * 100000, 0.5);
        const kvelta::TraceRef traces[3] = {
            {"XLine", p.data(), endFor(p), true}, {"YLine", nullptr, 2, false}, {"ZLine", nullptr, 2, false}};
        int calls = 0;
        const bool ok = kvelta::writeTraceObj(traces, [&calls](const char *, std::size_t) {
            ++calls;
            return calls < 2; // the second block hits a full disk
        });
        QVERIFY(!ok);
        QCOMPARE(calls, 2); // nothing more is attempted after the failure
    }
};

// No test needs a GUI, so a core application is enough. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTraceExport)
#include "tst_traceexport.moc"
