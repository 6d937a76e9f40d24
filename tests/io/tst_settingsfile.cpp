// SPDX-License-Identifier: GPL-3.0-or-later
// The presets file: reading hand-written and written files, writing them back, locales.
#include "massproperties.h"
#include "objreader.h"
#include "settingsfile.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

using namespace kvelta;

namespace {

// The text written ahead of the presets for a black background and line width 1. It ends with the
// blank line that closes the display lines, so a section can be appended directly, but no further
// display line can; rows that expect one spell out the whole head.
const QString kDefaultHead = QStringLiteral("Color=000000\nLineWidth=1\n\n");

// The written form of one section: every field at its default unless overridden,
// e.g. section("a", {"Ix=5", "Wx=6.28319"}).
QString section(const QString &name, const QStringList &overrides = {})
{
    // These lines repeat the field defaults in the order the writer emits them. A row that names
    // no override therefore also checks what the reader supplies for a missing key.
    QStringList lines = {"Ix=1", "Iy=1", "Iz=1", "Wx=0", "Wy=0", "Wz=0", "Speed=1", "iterPerFrame=1000"};
    for (const QString &o : overrides) {
        // The "=" is kept in the search key so that the whole key has to match, case included. For
        // "Ix=5" the key is "Ix=", which finds "Ix=1" and swaps in the full override.
        const QString key = o.section('=', 0, 0) + '=';
        bool replaced = false;
        for (QString &l : lines) {
            if (l.startsWith(key)) {
                l = o;
                replaced = true;
            }
        }
        // Aborting here keeps a mistyped key from quietly leaving the default line in the expected
        // text. Reader aliases such as "I1" or "wx" end here too, because the written form only
        // has the eight keys above.
        if (!replaced) qFatal("unknown key in test override: %s", qPrintable(o));
    }
    // The trailing empty line belongs to the section, so several sections are joined by plain
    // concatenation, as in kDefaultHead + section("a") + section("b").
    return '[' + name + "]\n" + lines.join('\n') + "\n\n";
}

// Takes the colour as it stands in the file: six lower-case hex digits without "#". A "#" would
// start a comment when the text is read back.
QString head(const QString &rgb, const QString &lineWidth)
{
    return "Color=" + rgb + "\nLineWidth=" + lineWidth + "\n\n";
}

// An invalid QColor also returns "#000000" from name(), so without this check a rejected colour
// could not be told from the black default.
QString colorName(const QColor &c)
{
    return c.isValid() ? c.name() : QStringLiteral("invalid");
}

QStringList names(const SettingsContent &c)
{
    QStringList l;
    for (const Preset &p : c.presets) l << p.name;
    return l;
}

// Passes only the first three arguments, so the motion method and the moments setting stay at the
// defaults of settingsText whatever the content holds. Tests of those two keys call settingsText
// with all five arguments instead.
QString rewrite(const SettingsContent &c)
{
    return settingsText(c.color, c.lineWidth, c.presets);
}

// The expected output for writtenExamplePresets(), compared byte for byte. Key order, number
// format and the blank line after each section are all part of the format, so a change to the
// writer shows up here.
const char *const kWrittenExample = "Color=000000\n"
                                    "LineWidth=1\n"
                                    "\n"
                                    "[Symmetric top]\n"
                                    "Ix=1\n"
                                    "Iy=1\n"
                                    "Iz=2\n"
                                    "Wx=0.5\n"
                                    "Wy=0\n"
                                    "Wz=3\n"
                                    "Speed=1\n"
                                    "iterPerFrame=1000\n"
                                    "\n"
                                    "[Unstable middle axis]\n"
                                    "Ix=1\n"
                                    "Iy=2\n"
                                    "Iz=3\n"
                                    "Wx=0.01\n"
                                    "Wy=3\n"
                                    "Wz=0.01\n"
                                    "Speed=1\n"
                                    "iterPerFrame=1000\n"
                                    "\n";

// Gathers what a person may type but the writer never produces: comments, the aliases I1 to I3, wz
// in turns per second, no blank lines between parts and no iterPerFrame line.
const char *const kHandWrittenExample = "#background and lines\n"
                                        "Color=203040\n"
                                        "LineWidth=2.5      #pixels\n"
                                        "[Spinning top]\n"
                                        "I1=1\n"
                                        "I2=1\n"
                                        "I3=2\n"
                                        "Wx=0.05\n"
                                        "Wy=0\n"
                                        "wz=0.5             #turns per second\n"
                                        "Speed=1\n";

// Speed and iterPerFrame are left unset on purpose of the comparison: kWrittenExample expects 1
// and 1000 for them, which must come from the defaults of Preset.
QList<Preset> writtenExamplePresets()
{
    Preset a;
    a.name = "Symmetric top";
    a.ix = 1;
    a.iy = 1;
    a.iz = 2;
    a.wx = 0.5;
    a.wy = 0;
    a.wz = 3;
    Preset b;
    b.name = "Unstable middle axis";
    b.ix = 1;
    b.iy = 2;
    b.iz = 3;
    b.wx = 0.01;
    b.wy = 3;
    b.wz = 0.01;
    return {a, b};
}

// printf's %g in the C locale, the reference for our own formatter.
QString cPrintfG(double v)
{
    // Six significant digits with sign and exponent, such as "-1.23457e+300", stay far below 64
    // characters. The decimal separator follows LC_NUMERIC, so the caller must set the locale it
    // wants before calling.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return QString::fromLatin1(buf);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot runs
// once per row. There is no init or cleanup slot, so each test has to restore any global state it
// changes, such as the locale.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void readAndRewrite_data();
    void readAndRewrite();
    void exactValues();
    void writtenExample();
    void handWrittenExample();
    void formatNumber_data();
    void formatNumber();
    void commaLocale();
    void sectionsBeyondCapacity();
    void fileRoundTrip();
    void defaultIni();
    void motionKey_data();
    void motionKey();
    void bodyAndMomentsFromShape_data();
    void bodyAndMomentsFromShape();
    void recognised_data();
    void recognised();
};

void TestSettingsFile::readAndRewrite_data()
{
    // Each row must stream its values in the order of these columns and with their exact types,
    // which is why the widths are written 1.0f and not 1.0. The last column is the complete text
    // expected after reading the input and writing it back.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("color");
    QTest::addColumn<float>("lineWidth");
    QTest::addColumn<QString>("written");

    const QStringList none;
    const QString black = "#000000";

    QTest::newRow("comments and blanks only") << "# a comment\n\n   \t\n   # indented comment\n#[not a header]\n"
                                              << none << black << 1.0f << kDefaultHead;
    QTest::newRow("empty file") << "" << none << black << 1.0f << kDefaultHead;

    // Key lines: the key is taken untrimmed, the value may carry blanks.
    QTest::newRow("value then blanks and comment")
        << "[a]\nIx=7    # comment\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Ix=7"});
    // The key here is "Ix " with a blank, which matches no known key. The line is dropped and Ix
    // keeps its default 1 instead of becoming 7.
    QTest::newRow("blank before = is part of the key")
        << "[a]\nIx = 7\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a");
    QTest::newRow("blank after = is allowed")
        << "[a]\nIx= 7\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Ix=7"});
    // Blanks around the whole line, the carriage return included, are removed before the line is
    // examined. A file with CRLF line ends therefore reads like one with plain line feeds.
    QTest::newRow("indented lines and CRLF")
        << "  [a]  \r\n\tIy=3 \r\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Iy=3"});
    QTest::newRow("keys are case-sensitive, unknown keys ignored")
        << "[a]\nix=5\nIX=5\nspeed=5\nFoo=5\nSpeed=2\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Speed=2"});
    // The lower-case keys are scaled by 6.283185307 while I1 to I3 are taken as they are. So wx=1
    // is written as Wx=6.28319 and wy=-0.5 as Wy=-3.14159.
    QTest::newRow("aliases and turns per second")
        << "[a]\nI1=2\nI2=3\nI3=2\nwx=1\nwy=-0.5\nwz=0\n"
        << QStringList{"a"} << black << 1.0f
        << kDefaultHead + section("a", {"Ix=2", "Iy=3", "Iz=2", "Wx=6.28319", "Wy=-3.14159", "Wz=0"});
    // Wz and wz set the same field in different units, and the last line wins regardless of
    // spelling: 1, then 2, then 1 turn per second, which is 6.28319.
    QTest::newRow("repeated key overwrites")
        << "[a]\nWz=1\nWz=2\nwz=1\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Wz=6.28319"});
    // A key that is present with a bad value gives 0, not the default 1 that a missing key gives.
    // The whole value has to convert: a comma, a unit after the number, an empty value and
    // hexadecimal all fail.
    QTest::newRow("numbers that do not convert read 0")
        << "[a]\nIx=1,5\nIy=5 kg\nIz=\nSpeed=0x10\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Ix=0", "Iy=0", "Iz=0", "Speed=0"});
    QTest::newRow("number syntax") << "[a]\nIx=1e3\nIy=+2\nIz=.5\nWx=-1.5E-2\n"
                                   << QStringList{"a"} << black << 1.0f
                                   << kDefaultHead + section("a", {"Ix=1000", "Iy=2", "Iz=0.5", "Wx=-0.015"});
    // "Speed=3=4" splits into "Speed", "3" and "4", and only the second part is used. In "Ix==5"
    // that second part is empty, so it reads 0 and the 5 is lost.
    QTest::newRow("value is the text between the first two =")
        << "[a]\nSpeed=3=4\nIx==5\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Speed=3", "Ix=0"});
    // The exponent form starts at 1e6 and below 1e-4. 1234567 has seven digits and becomes
    // 1.23457e+06, 0.0001 stays plain, 0.00001 becomes 1e-05, and 123456.7 is rounded to 123457.
    QTest::newRow("six significant digits")
        << "[a]\nIx=1234567\nIy=1000000\nIz=0.0001\nWx=0.00001\nWy=123456.7\n"
        << QStringList{"a"} << black << 1.0f
        << kDefaultHead + section("a", {"Ix=1.23457e+06", "Iy=1e+06", "Iz=0.0001", "Wx=1e-05", "Wy=123457"});
    // Negative counts pass through reading and writing unchanged apart from the truncation. Each
    // section has its own line here, so the 1000 rule does not replace the values.
    QTest::newRow("iterPerFrame truncates toward zero")
        << "[a]\niterPerFrame=99.9\n[b]\niterPerFrame=-2.7\n"
        << QStringList{"a", "b"} << black << 1.0f
        << kDefaultHead + section("a", {"iterPerFrame=99"}) + section("b", {"iterPerFrame=-2"});

    // Colour and line width.
    QTest::newRow("colour without #") << "Color=ff0000\n" << none << "#ff0000" << 1.0f << head("ff0000", "1");
    // In the short form each digit is doubled, so F0A becomes ff00aa. The writer uses the
    // six-digit lower-case form whatever was typed.
    QTest::newRow("colour upper case and short forms") << "Color=F0A\n"
                                                       << none << "#ff00aa" << 1.0f << head("ff00aa", "1");
    // 3, 6, 9 or 12 digits and nothing else; the toolkit's own #aarrggbb form is not the format's.
    QTest::newRow("colour of 12 digits") << "Color=ffff00008000\n" << none << "#ff0080" << 1.0f << head("ff0080", "1");
    // Nine digits give three per channel, fff, 000 and 800, and the upper two digits of each are
    // kept: ff, 00 and 80.
    QTest::newRow("colour of 9 digits") << "Color=fff000800\n" << none << "#ff0080" << 1.0f << head("ff0080", "1");
    // The toolkit would read this as half-transparent red. The reader must refuse it by its
    // length, which leaves the colour invalid, and an invalid colour is then written as 000000.
    QTest::newRow("colour of 8 digits is invalid") << "Color=80ff0000\n"
                                                   << none << "invalid" << 1.0f << head("000000", "1");
    QTest::newRow("colour of 4 digits is invalid") << "Color=8f00\n"
                                                   << none << "invalid" << 1.0f << head("000000", "1");
    QTest::newRow("colour of 7 digits is invalid") << "Color=ff00000\n"
                                                   << none << "invalid" << 1.0f << head("000000", "1");
    // The comment is cut before the value is read, so this line is the same as "Color=" with
    // nothing after it. The result is an invalid colour, not the black default of a file without a
    // colour line.
    QTest::newRow("colour with # is cut at the comment") << "Color=#ff0000\n"
                                                         << none << "invalid" << 1.0f << head("000000", "1");
    QTest::newRow("colour name is not understood") << "Color=red\n" << none << "invalid" << 1.0f << head("000000", "1");
    QTest::newRow("empty colour value") << "Color=\n" << none << "invalid" << 1.0f << head("000000", "1");
    QTest::newRow("Colour is not a colour line") << "Colour=ff0000\n" << none << black << 1.0f << kDefaultHead;
    QTest::newRow("Linewidth counts, first four characters") << "Linewidth=3\n"
                                                             << none << black << 3.0f << head("000000", "3");
    QTest::newRow("any word beginning with Line") << "Lines=2.5\n" << none << black << 2.5f << head("000000", "2.5");
    // As with preset numbers, a failed conversion gives 0 and does not fall back to the default
    // width 1.
    QTest::newRow("line width that does not convert") << "LineWidth=thick\n"
                                                      << none << black << 0.0f << head("000000", "0");
    QTest::newRow("only the first colour and line width count")
        << "Color=00ff00\nLineWidth=2\nColor=ff0000\nLineWidth=3\n"
        << none << "#00ff00" << 2.0f << head("00ff00", "2");
    // A display line does not end the section it stands in: Iy=3 after it still goes to preset
    // "a". On writing, the display lines move to the head.
    QTest::newRow("display lines inside a section")
        << "[a]\nIx=2\nColor=0000ff\nLineWidth=4\nIy=3\n"
        << QStringList{"a"} << "#0000ff" << 4.0f << head("0000ff", "4") + section("a", {"Ix=2", "Iy=3"});
    QTest::newRow("display lines without = are skipped, later ones count")
        << "Color\nLine 5\nColor=ff0000\nLineWidth=3\n"
        << none << "#ff0000" << 3.0f << head("ff0000", "3");
    QTest::newRow("presets without display lines")
        << "[a]\nIx=2\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Ix=2"});

    // Headers.
    QTest::newRow("empty names are listed but not written") << "[]\nIx=2\n[\nIx=3\n"
                                                            << QStringList{"", ""} << black << 1.0f << kDefaultHead;
    // The last character is dropped without checking that it is a bracket, so "[abc" gives "ab"
    // and not "abc".
    QTest::newRow("header without closing bracket")
        << "[abc\nIx=2\n"
        << QStringList{"ab"} << black << 1.0f << kDefaultHead + section("ab", {"Ix=2"});
    // Two rules meet here: the comment cut leaves "[a", and dropping the last character then
    // removes the "a". The preset stays in the list with an empty name, so it is not written.
    QTest::newRow("# in a header name starts a comment") << "[a#b]\nIx=2\n"
                                                         << QStringList{""} << black << 1.0f << kDefaultHead;
    // Only the line is trimmed, not the text inside the brackets, and a line starting with "[" is
    // taken as a header before any "=" is looked for.
    QTest::newRow("header keeps = and blanks inside")
        << "[ a=b ]\n"
        << QStringList{" a=b "} << black << 1.0f << kDefaultHead + section(" a=b ");
    QTest::newRow("same name twice gives two presets")
        << "[x]\nIx=2\n[x]\nIx=3\n"
        << QStringList{"x", "x"} << black << 1.0f << kDefaultHead + section("x", {"Ix=2"}) + section("x", {"Ix=3"});
    QTest::newRow("line without = inside a section is skipped")
        << "[a]\nIx\nIy 3\nIz=4\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Iz=4"});
    QTest::newRow("keys before the first header are ignored")
        << "Ix=5\nSpeed=3\n[a]\nIy=2\n"
        << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a", {"Iy=2"});
    QTest::newRow("missing keys take the defaults") << "[a]\n"
                                                    << QStringList{"a"} << black << 1.0f << kDefaultHead + section("a");

    // The 1000 rule counts lines, not presets.
    QTest::newRow("fewer iterPerFrame lines than presets")
        << "[a]\niterPerFrame=50\n[b]\n"
        << QStringList{"a", "b"} << black << 1.0f << kDefaultHead + section("a") + section("b");
    // Two lines for two presets satisfy the count, although both stand in "a". So 60, the later
    // one, survives, while in the row above one line for two presets sends every preset back to
    // 1000, the typed 50 included.
    QTest::newRow("two lines in the first preset, none in the second")
        << "[a]\niterPerFrame=50\niterPerFrame=60\n[b]\n"
        << QStringList{"a", "b"} << black << 1.0f << kDefaultHead + section("a", {"iterPerFrame=60"}) + section("b");
    QTest::newRow("one line each") << "[a]\niterPerFrame=50\n[b]\niterPerFrame=70\n"
                                   << QStringList{"a", "b"} << black << 1.0f
                                   << kDefaultHead + section("a", {"iterPerFrame=50"})
                                          + section("b", {"iterPerFrame=70"});
    // Only the line in "b" is counted, which makes one line for two presets. The count falls
    // short, and the 70 is replaced by 1000.
    QTest::newRow("an iterPerFrame line before the first header does not count")
        << "iterPerFrame=5\n[a]\n[b]\niterPerFrame=70\n"
        << QStringList{"a", "b"} << black << 1.0f << kDefaultHead + section("a") + section("b");
}

void TestSettingsFile::readAndRewrite()
{
    QFETCH(QString, input);
    QFETCH(QStringList, names);
    QFETCH(QString, color);
    QFETCH(float, lineWidth);
    QFETCH(QString, written);

    const SettingsContent c = readSettingsText(input);
    // The fetched variable "names" hides the helper of the same name inside this function, so the
    // helper needs the leading "::".
    QCOMPARE(::names(c), names);
    QCOMPARE(colorName(c.color), color);
    QCOMPARE(c.lineWidth, lineWidth);
    QCOMPARE(rewrite(c), written);
}

// Values that six written digits would hide.
void TestSettingsFile::exactValues()
{
    // The three iterPerFrame lines match the three presets. With fewer, the 1000 rule would
    // overwrite the values whose limits are checked below.
    SettingsContent c = readSettingsText("[a]\nwx=1\nwy=0.5\nWz=0.1234567891\niterPerFrame=1e9\n"
                                         "[b]\niterPerFrame=1e12\n[c]\niterPerFrame=-1e12\n");
    QCOMPARE(c.presets.size(), 3);
    // The factor is the ten-digit constant, not the full double value of two pi. QCOMPARE on
    // doubles tolerates about one part in 1e12, while the two differ by about 3 parts in 1e11, so
    // a more precise factor would fail here.
    QCOMPARE(c.presets[0].wx, 6.283185307);
    QCOMPARE(c.presets[0].wy, 0.5 * 6.283185307);
    QCOMPARE(c.presets[0].wz, 0.1234567891);
    QCOMPARE(c.presets[0].iterPerFrame, 1000000000);
    // Out of range values must not overflow the integer.
    QCOMPARE(c.presets[1].iterPerFrame, std::numeric_limits<int>::max());
    QCOMPARE(c.presets[2].iterPerFrame, std::numeric_limits<int>::min());
    QCOMPARE(c.iterPerFrameLines, 3);

    // A table whose names are all empty writes the display lines only.
    Preset unnamed;
    unnamed.ix = 5;
    // The alpha value 0x78 does not appear in the file, which stores red, green and blue only.
    QCOMPARE(settingsText(QColor(0x12, 0x34, 0x56, 0x78), 0.5f, {unnamed, unnamed}),
             QString("Color=123456\nLineWidth=0.5\n\n"));
    QCOMPARE(settingsText(QColor(), 1.0f, {}), kDefaultHead);
}

void TestSettingsFile::writtenExample()
{
    const QString expected = QString::fromLatin1(kWrittenExample);
    QCOMPARE(settingsText(Qt::black, 1.0f, writtenExamplePresets()), expected);

    // Through a text stream on a real file: line feeds only, byte for byte.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("user.ini");
    QSaveFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    {
        // The inner scope matters: destroying the stream flushes its buffer into the file. If the
        // stream were still holding text at commit(), the saved file would lack it.
        QTextStream out(&f);
        writeSettings(out, Qt::black, 1.0f, writtenExamplePresets());
    }
    QVERIFY(f.commit());
    QFile back(path);
    // Opened without the Text flag, so that no line-end conversion on reading can hide a carriage
    // return in the file.
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray(kWrittenExample));

    const SettingsContent c = readSettingsText(expected);
    QCOMPARE(names(c), QStringList({"Symmetric top", "Unstable middle axis"}));
    QCOMPARE(c.presets[1].wx, 0.01);
    QCOMPARE(c.presets[1].wy, 3.0);
    QCOMPARE(c.iterPerFrameLines, 2);
    QCOMPARE(rewrite(c), expected);
}

void TestSettingsFile::handWrittenExample()
{
    const SettingsContent c = readSettingsText(QString::fromLatin1(kHandWrittenExample));
    QCOMPARE(c.color, QColor(0x20, 0x30, 0x40));
    QCOMPARE(c.lineWidth, 2.5f);
    // The size is checked first because QCOMPARE leaves the function on failure, and the index
    // access below needs at least one preset.
    QCOMPARE(c.presets.size(), 1);
    const Preset &p = c.presets[0];
    QCOMPARE(p.name, QString("Spinning top"));
    QCOMPARE(p.ix, 1.0);
    QCOMPARE(p.iy, 1.0);
    QCOMPARE(p.iz, 2.0);
    QCOMPARE(p.wx, 0.05);
    QCOMPARE(p.wy, 0.0);
    QCOMPARE(p.wz, 0.5 * 6.283185307);
    QCOMPARE(p.speed, 1.0);
    QCOMPARE(p.iterPerFrame, 1000);
    // Zero lines for one preset also falls under the 1000 rule, which here gives the same number
    // as the default.
    QCOMPARE(c.iterPerFrameLines, 0);

    QCOMPARE(rewrite(c), QString("Color=203040\nLineWidth=2.5\n\n"
                                 "[Spinning top]\nIx=1\nIy=1\nIz=2\nWx=0.05\nWy=0\nWz=3.14159\nSpeed=1\n"
                                 "iterPerFrame=1000\n\n"));
}

void TestSettingsFile::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("negative") << -2.25 << "-2.25";
    QTest::newRow("one million") << 1e6 << "1e+06";
    QTest::newRow("1234567") << 1234567.0 << "1.23457e+06";
    QTest::newRow("six digits stay plain") << 999999.0 << "999999";
    // Rounding to six digits carries over to 1.00000e+06, so the choice between plain and exponent
    // form has to be made after rounding. Deciding from the unrounded value would give "1000000".
    QTest::newRow("rounds up into exponent") << 999999.5 << "1e+06";
    QTest::newRow("1e-4 stays plain") << 0.0001 << "0.0001";
    QTest::newRow("1e-5 goes to exponent") << 0.00001 << "1e-05";
    QTest::newRow("two-pi factor") << 6.283185307 << "6.28319";
    QTest::newRow("three-digit exponent") << 1e300 << "1e+300";
    QTest::newRow("negative small") << -2.5e-10 << "-2.5e-10";
    QTest::newRow("trailing zeros dropped") << 0.1 + 0.2 << "0.3";
    // A line width is a float, and 1.1f widened to double is about 1.10000002. Six digits hide
    // that tail, so the file shows what was entered.
    QTest::newRow("float line width") << double(1.1f) << "1.1";
}

void TestSettingsFile::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The qualifier is needed because this slot has the same name as the function and hides it
    // inside the class.
    QCOMPARE(kvelta::formatNumber(value), expected);

    // Same as C's printf in the C locale.
    const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
    // The current locale name was copied into a byte array first, since a later setlocale call may
    // overwrite the string it returned. The old locale is put back before the comparison, because
    // a failing QCOMPARE returns at once and would leave "C" set for later tests.
    std::setlocale(LC_NUMERIC, "C");
    const QString reference = cPrintfG(value);
    std::setlocale(LC_NUMERIC, saved.constData());
    QCOMPARE(kvelta::formatNumber(value), reference);
}

// Under a locale whose decimal separator is a comma, files keep using ".".
void TestSettingsFile::commaLocale()
{
    // The C library and Qt keep separate locales, and both are saved here. A default-constructed
    // QLocale takes the current default, so this has to happen before setDefault below.
    const QByteArray savedC = std::setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    // A failed setlocale returns null and changes nothing, so skipping before the guard exists
    // leaves nothing to undo.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) QSKIP("the ru_RU.UTF-8 locale is not installed");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Each check below may return early on failure. The guard restores both locales on every way
    // out, so the tests after this one do not run with a decimal comma.
    auto restore = qScopeGuard([&] {
        std::setlocale(LC_ALL, savedC.constData());
        QLocale::setDefault(savedQt);
    });

    // Make sure the locale really bites: plain printf now writes a comma.
    QCOMPARE(cPrintfG(1.5), QString("1,5"));
    QCOMPARE(QLocale().toString(1.5), QString("1,5"));

    QCOMPARE(kvelta::formatNumber(1.5), QString("1.5"));
    QCOMPARE(kvelta::formatNumber(1234567.0), QString("1.23457e+06"));
    QCOMPARE(kvelta::formatNumber(-0.015), QString("-0.015"));

    const SettingsContent hand = readSettingsText(QString::fromLatin1(kHandWrittenExample));
    QCOMPARE(hand.lineWidth, 2.5f);
    // value(0) returns a default Preset when the list is empty, so a failed read shows up as a
    // wrong number and not as an access out of range.
    QCOMPARE(hand.presets.value(0).wx, 0.05);
    // The comma is refused even when the locale would accept it. Otherwise the same file would
    // give 1.5 on one system and 0 on another.
    QCOMPARE(readSettingsText("[a]\nIx=1,5\n").presets.value(0).ix, 0.0);

    QCOMPARE(rewrite(readSettingsText(QString::fromLatin1(kWrittenExample))), QString::fromLatin1(kWrittenExample));
    QCOMPARE(settingsText(Qt::black, 1.0f, writtenExamplePresets()), QString::fromLatin1(kWrittenExample));
}

// The table holds 500 presets; later sections and their keys are dropped, display lines still count.
void TestSettingsFile::sectionsBeyondCapacity()
{
    QString text;
    // Preset i gets Ix=i and iterPerFrame=i+1, so the last one, p499, has 499 and 500. Distinct
    // values reveal a key that lands in the wrong preset.
    for (int i = 0; i < kMaxPresets; ++i) text += QString("[p%1]\nIx=%1\niterPerFrame=%2\n").arg(i).arg(i + 1);
    // These keys would show in p499 as Ix=-1, Speed=9 and iterPerFrame=7 if the reader kept
    // filling the last preset after the table is full.
    for (int i = 0; i < 3; ++i) text += QString("[extra%1]\nIx=-1\nSpeed=9\niterPerFrame=7\n").arg(i);
    text += "Color=ff0000\nLineWidth=3\n";

    const SettingsContent c = readSettingsText(text);
    QCOMPARE(c.presets.size(), kMaxPresets);
    QCOMPARE(c.presets.first().name, QString("p0"));
    QCOMPARE(c.presets.last().name, QString("p499"));
    QCOMPARE(c.presets.last().ix, 499.0);
    QCOMPARE(c.presets.last().speed, 1.0);
    QCOMPARE(c.presets.last().iterPerFrame, 500);
    QCOMPARE(c.presets[10].iterPerFrame, 11);
    // The three lines in the dropped sections are left out of the count, which is 500 and not 503.
    QCOMPARE(c.iterPerFrameLines, kMaxPresets);
    QCOMPARE(c.color, QColor(Qt::red));
    QCOMPARE(c.lineWidth, 3.0f);

    // Extra sections without iterPerFrame lines do not trigger the 1000 rule either.
    QString partial;
    // There are 500 lines but 502 headers. The count has to be compared with the presets kept;
    // against the headers it would fall short and reset every value to 1000.
    for (int i = 0; i < kMaxPresets; ++i) partial += QString("[p%1]\niterPerFrame=%2\n").arg(i).arg(i + 1);
    partial += "[extra]\n[extra2]\n";
    const SettingsContent d = readSettingsText(partial);
    QCOMPARE(d.presets.size(), kMaxPresets);
    QCOMPARE(d.presets.last().iterPerFrame, 500);
}

// Written through a file and read back through a file, non-ASCII names included.
void TestSettingsFile::fileRoundTrip()
{
    QList<Preset> presets = writtenExamplePresets();
    presets[0].name = QString::fromUtf8("Волчок");
    presets[1].wz = 1234567.0;
    presets[1].iterPerFrame = 250;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("round.ini");
    {
        QSaveFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        writeSettings(out, QColor(0xab, 0xcd, 0xef), 2.0f, presets);
        // Here the stream is still alive when the file is committed, so its buffer has to be
        // flushed by hand first.
        out.flush();
        QVERIFY(f.commit());
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    const SettingsContent c = readSettings(in);
    QCOMPARE(names(c), QStringList({QString::fromUtf8("Волчок"), "Unstable middle axis"}));
    QCOMPARE(c.color, QColor(0xab, 0xcd, 0xef));
    QCOMPARE(c.lineWidth, 2.0f);
    // The file keeps six digits: 1234567 is written as 1.23457e+06 and comes back as 1234570.
    // Precision is lost once, at the first write.
    QCOMPARE(c.presets[1].wz, 1234570.0);
    QCOMPARE(c.presets[1].iterPerFrame, 250);
    QCOMPARE(c.presets[0].iterPerFrame, 1000);

    // A second pass changes nothing.
    const QString once = rewrite(c);
    // After one pass every number already has at most six digits, so writing it again gives the
    // same text. Saving a file repeatedly must not make its values drift.
    QCOMPARE(rewrite(readSettingsText(once)), once);
}

// The shipped presets read back to the very same text and fit the control panel unchanged.
void TestSettingsFile::defaultIni()
{
    // KVELTA_DATA_DIR has to be defined by the build as a quoted string, because it is joined to
    // the file name as adjacent literals.
    const QString path = QStringLiteral(KVELTA_DATA_DIR "/default.ini");
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray raw = f.readAll();
    // readAll leaves the position at the end of the file, and the stream would find nothing
    // without going back to the start.
    f.seek(0);
    QTextStream in(&f);
    const SettingsContent c = readSettings(in);

    // This compares raw bytes, so the shipped file must be exactly in the written form: no
    // comments, no aliases, at most six digits. Since rewrite leaves out the motion and moments
    // settings, a line for either in the file would fail as well.
    QCOMPARE(rewrite(c).toUtf8(), raw);
    QVERIFY(c.presets.size() >= 5);
    QCOMPARE(c.iterPerFrameLines, c.presets.size());

    QStringList seen;
    for (const Preset &p : c.presets) {
        QVERIFY2(!p.name.isEmpty() && !seen.contains(p.name), qPrintable(p.name));
        seen << p.name;
        // Ranges and decimals of the panel's spin boxes: a loaded preset shows exactly its values.
        for (double i : {p.ix, p.iy, p.iz})
            QVERIFY2(i > 0 && i <= 1e9 && std::round(i * 1e6) / 1e6 == i, qPrintable(p.name));
        // Rounding to six decimals must give the number back unchanged. A value such as 0.0000005
        // fails, since a box with six decimals could not show it.
        for (double w : {p.wx, p.wy, p.wz})
            QVERIFY2(std::abs(w) <= 500 && std::round(w * 1e6) / 1e6 == w, qPrintable(p.name));
        QVERIFY2(std::abs(p.speed) <= 9999.99 && std::round(p.speed * 1e3) / 1e3 == p.speed, qPrintable(p.name));
        QVERIFY2(p.iterPerFrame >= 1 && p.iterPerFrame <= 1000000, qPrintable(p.name));
    }

    // The flip presets spin about the intermediate axis with a small perturbation. The first,
    // the one the program starts with, turns the T-handle.
    QCOMPARE(c.presets.first().name, QStringLiteral("T-handle flip (Dzhanibekov)"));
    QCOMPARE(c.presets.first().body, QStringLiteral("t_handle.obj"));
    // indexOf gives -1 for a missing name, which the check below catches before it is used as an
    // index. The cast gives both list entries the same type, as the loop over a braced list
    // requires.
    for (int flip : {0, int(seen.indexOf("Intermediate axis flip (Dzhanibekov)"))}) {
        QVERIFY(flip >= 0);
        const Preset &p = c.presets[flip];
        QVERIFY(p.ix < p.iy && p.iy < p.iz);
        QVERIFY(std::abs(p.wy) > 100 * std::abs(p.wx) && std::abs(p.wy) > 100 * std::abs(p.wz));
        // With wx and wz both exactly 0 the body would turn steadily about its middle axis and
        // never flip, so at least one small component is required.
        QVERIFY(p.wx != 0 || p.wz != 0);
    }

    // A preset with a body carries the moments the program works out from that body's shape
    // (over the smallest, to the six digits the file keeps), so that choosing it shows them.
    int withBody = 0;
    for (const Preset &p : c.presets) {
        if (p.body.isEmpty()) continue;
        ++withBody;
        ObjMesh mesh;
        QVERIFY2(readObjFile(QByteArray(KVELTA_DATA_DIR "/" + p.body.toUtf8()).constData(), mesh), qPrintable(p.body));
        const MassResult r = massProperties(mesh.vertices, mesh.triangles);
        // The three moments are compared by position with Ix, Iy and Iz below, so a result marked
        // as turned is not accepted for a shipped body.
        QVERIFY2(r.ok() && !r.body.turned, qPrintable(p.body));
        // Dividing by the smallest moment makes it 1 and leaves only the ratios. Moments of 2, 4
        // and 6, for example, become 1, 2 and 3.
        const double smallest = std::min({r.body.moments[0], r.body.moments[1], r.body.moments[2]});
        // Compared as text because the preset went through the file with six digits while the
        // computed ratio has full precision.
        QCOMPARE(kvelta::formatNumber(p.ix), kvelta::formatNumber(r.body.moments[0] / smallest));
        QCOMPARE(kvelta::formatNumber(p.iy), kvelta::formatNumber(r.body.moments[1] / smallest));
        QCOMPARE(kvelta::formatNumber(p.iz), kvelta::formatNumber(r.body.moments[2] / smallest));
    }
    // The loop skips presets without a body, so it would pass without checking anything if the
    // Body keys were lost. This minimum prevents that.
    QVERIFY(withBody >= 6);
}

// "Body=" names a preset's mesh and "MomentsFromShape=0" turns the moments from the body's shape
// off. Both are written only when they say something, so that a file without them, this
// version's or an older one's, reads and writes as before.
void TestSettingsFile::bodyAndMomentsFromShape_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("bodies");
    QTest::addColumn<bool>("fromShape");
    QTest::addColumn<QString>("written");

    // A written section with its "Body=" line, which comes right after the name.
    auto withBody = [](const QString &section, const QString &body) {
        // The position just after the first line feed. For section "a" the feed is at index 3, so
        // the text is split at 4, between "[a]" and "Ix=1".
        const int eol = section.indexOf('\n') + 1;
        return section.left(eol) + "Body=" + body + '\n' + section.mid(eol);
    };

    QTest::newRow("neither key: on, no bodies") << "[a]\nIx=2\n"
                                                << QStringList{""} << true << kDefaultHead + section("a", {"Ix=2"});
    QTest::newRow("a body for one preset")
        << "[a]\nBody=t_handle.obj\nIx=2\n[b]\n"
        << QStringList{"t_handle.obj", ""} << true
        << kDefaultHead + withBody(section("a", {"Ix=2"}), "t_handle.obj") + section("b");
    // Unlike a number, the name runs past a second "=" up to the comment, and only the blanks at
    // its ends are removed. The one inside "body 2.obj" stays.
    QTest::newRow("the name: blanks and comment off, = kept")
        << "[a]\nBody=  my=body 2.obj   # a T\n"
        << QStringList{"my=body 2.obj"} << true << kDefaultHead + withBody(section("a"), "my=body 2.obj");
    QTest::newRow("an empty name is no body") << "[a]\nBody=\n"
                                              << QStringList{""} << true << kDefaultHead + section("a");
    QTest::newRow("a body before the first header belongs to no preset")
        << "Body=book.obj\n[a]\n"
        << QStringList{""} << true << kDefaultHead + section("a");
    QTest::newRow("the last body line of a preset counts")
        << "[a]\nBody=coin.obj\nBody=book.obj\n"
        << QStringList{"book.obj"} << true << kDefaultHead + withBody(section("a"), "book.obj");
    // The line goes inside the head, before its closing blank line, so the head is spelled out
    // instead of using kDefaultHead.
    QTest::newRow("off") << "Color=000000\nMomentsFromShape=0\n[a]\n"
                         << QStringList{""} << false
                         << "Color=000000\nLineWidth=1\nMomentsFromShape=0\n\n" + section("a");
    QTest::newRow("on, said") << "MomentsFromShape=1\n[a]\n" << QStringList{""} << true << kDefaultHead + section("a");
    QTest::newRow("the first line counts, wherever it is")
        << "[a]\nMomentsFromShape=0   # typed\nMomentsFromShape=1\n"
        << QStringList{""} << false << "Color=000000\nLineWidth=1\nMomentsFromShape=0\n\n" + section("a");
}

void TestSettingsFile::bodyAndMomentsFromShape()
{
    QFETCH(QString, input);
    QFETCH(QStringList, bodies);
    QFETCH(bool, fromShape);
    QFETCH(QString, written);

    const SettingsContent c = readSettingsText(input);
    QStringList read;
    for (const Preset &p : c.presets) read << p.body;
    QCOMPARE(read, bodies);
    QCOMPARE(c.momentsFromShape, fromShape);
    // Passes all five values. With the short call the two settings would fall back to their
    // defaults and a lost MomentsFromShape=0 would go unnoticed.
    const QString text = settingsText(c.color, c.lineWidth, c.presets, c.exactMotion, c.momentsFromShape);
    QCOMPARE(text, written);
    // Written and read again, nothing changes.
    const SettingsContent again = readSettingsText(text);
    QCOMPARE(settingsText(again.color, again.lineWidth, again.presets, again.exactMotion, again.momentsFromShape),
             written);
}

// The method of the motion: written only for the exact one, so that a classic file is byte for
// byte what it always was; read wherever it stands, the first line counting; and a reader that
// predates it (the presets part of this reader, which knows no such key) loses nothing else.
void TestSettingsFile::motionKey_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("written");
    const QString exactHead = QStringLiteral("Color=000000\nLineWidth=1\nMotion=Exact\n\n");
    QTest::newRow("none: classic") << "Color=000000\nLineWidth=1\n[a]\nIx=2\n"
                                   << false << kDefaultHead + section("a", {"Ix=2"});
    QTest::newRow("exact") << "Color=000000\nLineWidth=1\nMotion=Exact\n[a]\nIx=2\n"
                           << true << exactHead + section("a", {"Ix=2"});
    QTest::newRow("classic written out") << "Motion=Classic\n[a]\n" << false << kDefaultHead + section("a");
    // This key is more lenient than the preset keys: blanks around "=" and a lower-case value are
    // accepted, whereas "Ix = 7" is ignored.
    QTest::newRow("spaces and case") << "Motion = exact \n[a]\n" << true << exactHead + section("a");
    QTest::newRow("inside a section, between its keys") << "[a]\nIx=2\nMotion=Exact\nIy=3\n"
                                                        << true << exactHead + section("a", {"Ix=2", "Iy=3"});
    // The first line settles the matter even when it only states the default, so the later
    // Motion=Exact has no effect.
    QTest::newRow("the first line counts") << "Motion=Classic\nMotion=Exact\n[a]\n"
                                           << false << kDefaultHead + section("a");
    QTest::newRow("an unknown value is classic") << "Motion=Poinsot\n[a]\n" << false << kDefaultHead + section("a");
    // The whole key has to match, unlike the line width, where any word beginning with "Line" is
    // accepted.
    QTest::newRow("a key that only begins alike") << "MotionBlur=Exact\n[a]\n" << false << kDefaultHead + section("a");
}

void TestSettingsFile::motionKey()
{
    QFETCH(QString, input);
    QFETCH(bool, exact);
    QFETCH(QString, written);
    const SettingsContent c = readSettingsText(input);
    QCOMPARE(c.exactMotion, exact);
    QCOMPARE(settingsText(c.color, c.lineWidth, c.presets, c.exactMotion, c.momentsFromShape), written);
    // Without the key the text is the one every reader knows; with it, the same reader takes the
    // presets and display lines exactly as from the text without it.
    const SettingsContent again = readSettingsText(written);
    QCOMPARE(again.exactMotion, exact);
    // Both sides are written without the motion line, so this compares only the display lines and
    // presets, before and after the trip through the written text.
    QCOMPARE(rewrite(again), rewrite(c));
}

// Whether the text is a settings file at all: the appearance lines, or a preset section that
// holds a key of the format. Text without either is something else picked by mistake.
void TestSettingsFile::recognised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("recognised");
    QTest::newRow("a preset with a key") << "[Spin]\nIx=2\n" << true;
    QTest::newRow("display lines only") << "Color=ff0000\nLineWidth=2\n" << true;
    QTest::newRow("an old file's key in a section") << "# comment\n[Spin]\nwy=0.5\n" << true;
    QTest::newRow("a body in a section") << "[Spin]\nBody=book.obj\n" << true;
    QTest::newRow("the motion line alone") << "Motion=Exact\n" << true;
    QTest::newRow("a shopping list") << "[milk]\neggs\nbread\nbutter\n" << false;
    QTest::newRow("a section without keys") << "[Spin]\n" << false;
    QTest::newRow("a section with other keys") << "[milk]\nprice=2\nColour=white\n" << false;
    // The same key inside a section makes the text a settings file, as in the first row. Outside
    // one it would be ignored on reading, so it does not count here either.
    QTest::newRow("a preset key before any section") << "Ix=2\n" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("plain text") << "hello world\n" << false;
    QTest::newRow("comments only") << "# [Spin]\n# Ix=2\n" << false;
    QTest::newRow("keys of something else") << "width=3\nname = value\nIxx=1\n" << false;
    QTest::newRow("a key without '='") << "[Spin]\nIx 2\n" << false;
}

void TestSettingsFile::recognised()
{
    QFETCH(QString, text);
    // QTEST compares the result with the column named in its second argument, so that string must
    // match the one given to addColumn.
    QTEST(readSettingsText(text).recognised, "recognised");
}

// Starts a core application without a GUI, so the tests run on machines with no display. QColor
// works as a plain value without one.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
