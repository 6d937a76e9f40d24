// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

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
    if (!p.ok) {
        result.run = false;
        result.exitCode = kUsageError;
        result.err = QStringLiteral("kvelta: ") + p.parser.errorText() + QStringLiteral("\n\n") + p.parser.helpText();
    } else if (p.parser.isSet(p.help)) {
        result.run = false;
        result.out = p.parser.helpText();
    } else if (p.parser.isSet(p.version)) {
        result.run = false;
        result.out = QStringLiteral("kvelta " KVELTA_VERSION "\n");
    }
    return result;
}

bool onlyPrints(const QStringList &arguments)
{
    Parser p(arguments);
    return p.ok && (p.parser.isSet(p.help) || p.parser.isSet(p.version));
}

} // namespace kvelta
