// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kvelta {

// The program's command line: it takes no options that change what it does, only --help and
// --version, which print and end the program. Qt's own options (-style, -platform …) are taken
// out of the arguments by the application object before these are read.
struct CommandLine {
    bool run = true; // start the program; false: print `out` / `err` and exit with `exitCode`
    int exitCode = 0;
    QString out; // for standard output
    QString err; // for standard error
};

// Reads the arguments (the first one is the program). Texts pass the translation function in
// the context "CommandLine", so the application's translators must be installed first.
CommandLine parseCommandLine(const QStringList &arguments);

// True when the arguments ask only for help or the version: the program then prints and ends,
// and needs no display.
bool onlyPrints(const QStringList &arguments);

} // namespace kvelta
