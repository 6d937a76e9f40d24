// The program's own start-up sequence (as in src/main.cpp), with a probe that reports the
// first painted frame of the 3D view.
#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include "glwidget.h"
#include "mainwindow.h"

void watchFirstFrame(QGLWidget *view, long long launchNs);
long long launchMomentFromArgs(int argc, char **argv);

int main(int argc, char *argv[])
{
    const long long launched = launchMomentFromArgs(argc, argv);
    QApplication app(argc, argv);
    const QString locale = QLocale::system().name();
    QTranslator translator;
    QTranslator qtTranslator;
    if (locale == QLatin1String("ru_RU")) {
        translator.load(QStringLiteral(":/translations/kvelta_ru_RU"));
        qtTranslator.load(QStringLiteral(":/translations/qtstandard_ru"));
    }
    app.installTranslator(&translator);
    app.installTranslator(&qtTranslator);

    MainWindow w;
    watchFirstFrame(w.glWidget, launched);
    w.show();
    return app.exec();
}
