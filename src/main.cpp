#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <QTranslator>

#include "glwidget.h"
#include "localisation.h"
#include "mainwindow.h"

int main(int argc, char *argv[])
{
    // The view draws with the legacy GL: every context, the window's own included, is asked
    // for the compatibility profile, which must be settled before the application exists.
    QSurfaceFormat::setDefaultFormat(GLWidget::requiredFormat());
    QApplication app(argc, argv);
    QTranslator translator;   // the program's own texts
    QTranslator qtTranslator; // the toolkit's colour dialog and standard buttons
    kvelta::loadCatalogues(QLocale::system().name(), translator, qtTranslator);
    // Installed whatever the locale: an empty translator translates nothing.
    app.installTranslator(&translator);
    app.installTranslator(&qtTranslator);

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
