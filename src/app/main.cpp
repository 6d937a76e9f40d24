// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <QTranslator>

#include <cstdio>

#include "commandline.h"
#include "glwidget.h"
#include "kvelta_version.h"
#include "localisation.h"
#include "mainwindow.h"

namespace {

struct Catalogues {
    QTranslator program; // the program's own texts
    QTranslator toolkit; // the program's choice of the toolkit's texts: colour dialog, standard buttons
    QTranslator qtbase;  // the rest of the toolkit's texts as the system has them (file dialogs)
    QTranslator plurals; // the English forms of texts with a count
};

// The program's and the toolkit's Russian texts under ru_RU, the English plural forms elsewhere.
// Installed whatever the locale: an empty translator translates nothing. The last installed is
// asked first, so the program's own choices win over the system's catalogue.
void installCatalogues(QCoreApplication &app, Catalogues &c)
{
    const QString locale = QLocale::system().name();
    kvelta::loadCatalogues(locale, c.program, c.toolkit);
    kvelta::loadToolkitCatalogue(locale, c.qtbase);
    kvelta::loadPluralForms(locale, c.plurals);
    app.installTranslator(&c.qtbase);
    app.installTranslator(&c.plurals);
    app.installTranslator(&c.program);
    app.installTranslator(&c.toolkit);
}

// What the command line says to print instead of starting: its text and exit code.
int printOnly(const kvelta::CommandLine &commandLine)
{
    std::fputs(commandLine.out.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.err.toLocal8Bit().constData(), stderr);
    return commandLine.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line is read before anything needs a display: --help, --version and every
    // mistake only print (so they work over ssh and on a system without a window system too),
    // and the application object without a GUI is enough for them. The toolkit's own options
    // are left for the GUI application object.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    if (!kvelta::startsProgram(kvelta::withoutToolkitOptions(rawArguments))) {
        QCoreApplication app(argc, argv);
        Catalogues catalogues;
        installCatalogues(app, catalogues);
        return printOnly(kvelta::parseCommandLine(kvelta::withoutToolkitOptions(app.arguments())));
    }

    // The view draws with the legacy GL: every context, the window's own included, is asked
    // for the compatibility profile, which must be settled before the application exists.
    QSurfaceFormat::setDefaultFormat(GLWidget::requiredFormat());
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KVELTA_APP_ID));
    Catalogues catalogues;
    installCatalogues(app, catalogues);

    // Read after the application object has taken its own options (-style, -platform …) out.
    const kvelta::CommandLine commandLine = kvelta::parseCommandLine(app.arguments());
    if (!commandLine.run) return printOnly(commandLine);

    // Without the legacy functions the view stays empty: say so rather than show a black window
    // without a word. The rest of the program still works.
    const QString glProblem = GLWidget::legacyGLProblem();
    if (!glProblem.isEmpty()) {
        qWarning("kvelta: %s", qPrintable(glProblem));
        QMessageBox::warning(nullptr, GLWidget::tr("Warning"), glProblem);
    }

    MainWindow w;
    w.show();
    return app.exec();
}
