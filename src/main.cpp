#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include "mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString locale = QLocale::system().name();
    QTranslator translator;    // the program's own texts
    QTranslator qtTranslator;  // the toolkit's standard dialogs and buttons
    // Only ru_RU switches the interface; other Russian-speaking locales keep English.
    if (locale == QLatin1String("ru_RU")) {
        translator.load(QStringLiteral(":/translations/kvelta_ru_RU"));
        qtTranslator.load(QStringLiteral(":/translations/qtstandard_ru"));
    }
    app.installTranslator(&translator);
    app.installTranslator(&qtTranslator);

    MainWindow w;
    w.show();
    return app.exec();
}
