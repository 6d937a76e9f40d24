// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kvelta {

// The program's command line: --help and --version print and end the program; --tosses FILE…
// (with --moments A,B,C) reads gyroscope recordings, prints their tosses as CSV and ends it too.
// Without --tosses it takes no other arguments. Qt's own options
// (-style, -platform …) belong to the application object, which takes them out.
struct CommandLine {
    bool run = true; // start the program; false: print `out` / `err` and exit with `exitCode`
    int exitCode = 0;
    QString out; // for standard output
    QString err; // for standard error
};

// Reads the arguments (the first one is the program). Texts pass the translation function in
// the context "CommandLine", so the application's translators must be installed first.
CommandLine parseCommandLine(const QStringList &arguments);

// True when the arguments start the program: no help, no version, no mistake. Builds no text,
// so that it needs no application object (the help text of Qt 5 does).
bool startsProgram(const QStringList &arguments);

// The arguments without the toolkit's own options (-platform xcb, -style=fusion, -reverse …) and
// their values: what the program's parser gets to see before the application object, which
// takes those out itself, exists.
QStringList withoutToolkitOptions(const QStringList &arguments);

} // namespace kvelta
