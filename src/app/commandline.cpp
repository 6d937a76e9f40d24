// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <iterator>

#include "kvelta_version.h"

namespace kvelta {

namespace {

// A usage error, as the shell's own tools report it.
constexpr int kUsageError = 2;

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QCoreApplication::translate("CommandLine", "Show the version and exit.")};
    bool ok = false;

    explicit Parser(const QStringList &arguments)
    {
        parser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine", "Simulates the torque-free rotation of a rigid body and shows it in 3D."));
        parser.addOption(help);
        parser.addOption(version);
        ok = parser.parse(arguments);
    }
};

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    Parser p(arguments);
    CommandLine result;
    // The program takes no file or other argument: one given is a mistake, not something to ignore.
    const QStringList stray = p.ok ? p.parser.positionalArguments() : QStringList();
    if (!p.ok || !stray.isEmpty()) {
        const QString error =
            p.ok ? QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.").arg(stray.first())
                 : p.parser.errorText();
        result.run = false;
        result.exitCode = kUsageError;
        result.err = QStringLiteral("kvelta: ") + error + QStringLiteral("\n\n") + p.parser.helpText();
    } else if (p.parser.isSet(p.help)) {
        result.run = false;
        result.out = p.parser.helpText();
    } else if (p.parser.isSet(p.version)) {
        result.run = false;
        result.out = QStringLiteral("kvelta " KVELTA_VERSION "\n");
    }
    return result;
}

bool startsProgram(const QStringList &arguments)
{
    Parser p(arguments);
    return p.ok && p.parser.positionalArguments().isEmpty() && !p.parser.isSet(p.help) && !p.parser.isSet(p.version);
}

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
    auto named = [](const QString &arg, const char *const *names, std::size_t n, bool *withEquals) {
        if (!arg.startsWith(QLatin1Char('-'))) return false;
        const QString body = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        for (std::size_t i = 0; i < n; ++i) {
            const QLatin1String name(names[i]);
            if (body == name) return true;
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
            kept << arg; // the program
            continue;
        }
        bool withEquals = false;
        if (named(arg, withValue, std::size(withValue), &withEquals)) {
            if (!withEquals) ++i; // its value goes with it
            continue;
        }
        if (named(arg, flags, std::size(flags), nullptr)) continue;
        kept << arg;
    }
    return kept;
}

} // namespace kvelta
