// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cmath>
#include <iterator>

#include "kvelta_version.h"
#include "tossreport.h"

namespace kvelta {

namespace {

// A usage error, as the shell's own tools report it.
constexpr int kUsageError = 2;

// Keeps the Qt parser and its option objects together, so that parseCommandLine() and
// startsProgram() judge the arguments by the same definitions. The member initialisers build the
// options first; the constructor then registers them and parses.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QCoreApplication::translate("CommandLine", "Show the version and exit.")};
    QCommandLineOption tosses{
        QStringLiteral("tosses"),
        QCoreApplication::translate("CommandLine", "Find and fit the tosses in the gyroscope recordings given as "
                                                   "arguments, print them as CSV and exit.")};
    QCommandLineOption moments{QStringLiteral("moments"),
                               QCoreApplication::translate("CommandLine",
                                                           "With --tosses: fix the principal moments along the "
                                                           "sensor's x, y, z and fit only the rest."),
                               QStringLiteral("A,B,C")};
    QCommandLineOption drag{QStringLiteral("drag"),
                            QCoreApplication::translate("CommandLine",
                                                        "With --tosses: fit an air-drag torque in the flight as "
                                                        "well; the moments, w0 and rms are then that fit's.")};
    // What parse() returned. Both users test it before they ask the parser which options or files
    // were given; after a failure only the error text and the help text are read.
    bool ok = false;

    explicit Parser(const QStringList &arguments)
    {
        parser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine", "Simulates the torque-free rotation of a rigid body and shows it in 3D."));
        // An option has to be registered before parse(), or its name counts as unknown. Help is an
        // ordinary option here, so setting it prints nothing by itself: parseCommandLine() decides
        // what follows.
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(tosses);
        parser.addOption(moments);
        parser.addOption(drag);
        // This declaration feeds the help text only. The parser collects positional arguments
        // without checking their number, which parseCommandLine() does.
        parser.addPositionalArgument(QStringLiteral("files"),
                                     QCoreApplication::translate("CommandLine", "Gyroscope recordings, with --tosses."),
                                     QStringLiteral("[FILE…]"));
        // parse(), unlike process(), neither prints nor exits: an unknown option or a missing
        // value gives false and leaves errorText() for the caller.
        ok = parser.parse(arguments);
    }
};

} // namespace

namespace {

// Three positive moments from "A,B,C"; false for anything else.
bool parseMoments(const QString &text, Vector3 &moments)
{
    // Empty parts are kept, so "1,2," has three parts and fails at the empty third, while "1,2"
    // fails on the count. A comma is the separator here, so the decimal mark has to be a point.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3) return false;
    for (int j = 0; j < 3; ++j) {
        bool ok = false;
        moments[j] = parts[j].trimmed().toDouble(&ok);
        // The comparison is negated so that NaN fails it too; infinity passes it and is caught by
        // isfinite(). On failure the earlier elements are already overwritten, so the caller must
        // not use moments after a false.
        if (!ok || !(moments[j] > 0) || !std::isfinite(moments[j])) return false;
    }
    return true;
}

} // namespace

// Looks for mistakes first, then for help, version and tosses in that order, so a mistake wins
// over --help: "--help body.obj" gives the usage error. When nothing matches, the result keeps its
// defaults and the program starts.
CommandLine parseCommandLine(const QStringList &arguments)
{
    Parser p(arguments);
    CommandLine result;
    // Without --tosses the program takes no file or other argument: one given is a mistake, not
    // something to ignore.
    const bool tosses = p.ok && p.parser.isSet(p.tosses);
    const QStringList stray = p.ok && !tosses ? p.parser.positionalArguments() : QStringList();
    Vector3 moments = Vector3::Ones();
    QString error;
    // The first mistake found is the one reported, and later conditions lean on earlier ones: the
    // options are asked about only after a good parse. The last condition also does work, as
    // parseMoments() fills moments while it is being tested.
    if (!p.ok)
        error = p.parser.errorText();
    else if (!stray.isEmpty())
        error = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.").arg(stray.first());
    else if (p.parser.isSet(p.moments) && !tosses)
        error = QCoreApplication::translate("CommandLine", "--moments goes with --tosses.");
    else if (p.parser.isSet(p.drag) && !tosses)
        error = QCoreApplication::translate("CommandLine", "--drag goes with --tosses.");
    else if (tosses && p.parser.positionalArguments().isEmpty())
        error = QCoreApplication::translate("CommandLine", "--tosses needs at least one recording.");
    else if (tosses && p.parser.isSet(p.moments) && !parseMoments(p.parser.value(p.moments), moments))
        error = QCoreApplication::translate("CommandLine", "--moments takes three positive numbers: A,B,C.");
    // An empty error means no mistake. The message and the help go to standard error, which leaves
    // standard output empty for a caller that expects CSV there.
    if (!error.isEmpty()) {
        result.run = false;
        result.exitCode = kUsageError;
        result.err = QStringLiteral("kvelta: ") + error + QStringLiteral("\n\n") + p.parser.helpText();
    } else if (p.parser.isSet(p.help)) {
        result.run = false;
        result.out = p.parser.helpText();
    } else if (p.parser.isSet(p.version)) {
        result.run = false;
        result.out = QStringLiteral("kvelta " KVELTA_VERSION "\n");
    } else if (tosses) {
        // The recordings are worked through here, before parseCommandLine() returns. A null
        // pointer says that no moments were fixed; otherwise it points at the local moments, which
        // live only until this function ends.
        const TossReport report = reportTosses(p.parser.positionalArguments(),
                                               p.parser.isSet(p.moments) ? &moments : nullptr, p.parser.isSet(p.drag));
        result.run = false;
        result.exitCode = report.exitCode;
        result.out = report.out;
        result.err = report.err;
    }
    return result;
}

// Answers without going through parseCommandLine(), which would already process the recordings.
// One of the program's own options is enough for false, even a lone --drag, which
// parseCommandLine() reports as a mistake.
bool startsProgram(const QStringList &arguments)
{
    Parser p(arguments);
    return p.ok && p.parser.positionalArguments().isEmpty() && !p.parser.isSet(p.help) && !p.parser.isSet(p.version)
           && !p.parser.isSet(p.tosses) && !p.parser.isSet(p.moments) && !p.parser.isSet(p.drag);
}

// Walks the list once and copies what it doesn't recognise, in order. For example kvelta -platform
// xcb --style=fusion --tosses a.csv becomes kvelta --tosses a.csv.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    // The options QGuiApplication, QApplication and the X11 platform take out of the command
    // line; the first list takes a value (as the next argument, or after "="), the second none.
    // Both are written with one dash or two.
    static const char *const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowicon",
                                            "qwindowtitle",
                                            "qmljsdebugger",
                                            "session",
                                            "style",
                                            "stylesheet",
                                            "display",
                                            "geometry",
                                            "title",
                                            "icon",
                                            "name"};
    static const char *const flags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};
    // Strips one or two dashes and compares the rest with the names. withEquals is set when the
    // value is part of the same argument; a null pointer means the names take no value, so
    // "-reverse=1" doesn't match and is kept.
    auto named = [](const QString &arg, const char *const *names, std::size_t n, bool *withEquals) {
        if (!arg.startsWith(QLatin1Char('-'))) return false;
        const QString body = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        for (std::size_t i = 0; i < n; ++i) {
            const QLatin1String name(names[i]);
            if (body == name) return true;
            // The "=" belongs to the comparison: without it "platformtheme=x" would also match the
            // shorter "platform".
            if (withEquals && body.startsWith(name + QLatin1Char('='))) {
                *withEquals = true;
                return true;
            }
        }
        return false;
    };
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (i == 0) {
            // Kept untested, because the parser takes the first entry as the program's name and
            // not as an argument.
            kept << arg; // the program
            continue;
        }
        bool withEquals = false;
        if (named(arg, withValue, std::size(withValue), &withEquals)) {
            // Skips the next argument whatever it looks like. With "-platform" at 1, i becomes 2
            // and the loop goes on at 3; when the option comes last, the loop simply ends.
            if (!withEquals) ++i; // its value goes with it
            continue;
        }
        if (named(arg, flags, std::size(flags), nullptr)) continue;
        kept << arg;
    }
    return kept;
}

} // namespace kvelta
