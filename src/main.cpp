#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include "localisation.h"
#include "mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTranslator translator;   // the program's own texts
    QTranslator qtTranslator; // the toolkit's colour dialog and standard buttons
    kvelta::loadCatalogues(QLocale::system().name(), translator, qtTranslator);
    // Installed whatever the locale: an empty translator translates nothing.
    app.installTranslator(&translator);
    app.installTranslator(&qtTranslator);

    MainWindow w;
    w.show();
    return app.exec();
}
