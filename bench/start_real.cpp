// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up sequence (as in src/main.cpp), with a probe that reports the
// first painted frame of the 3D view.
#include <QApplication>
#include <QLocale>
#include <QSurfaceFormat>
#include <QTranslator>

#include "glwidget.h"
#include "localisation.h"
#include "mainwindow.h"

void watchFirstFrame(QOpenGLWidget *view, long long launchNs);
long long launchMomentFromArgs(int argc, char **argv);

int main(int argc, char *argv[])
{
    const long long launched = launchMomentFromArgs(argc, argv);
    QSurfaceFormat::setDefaultFormat(GLWidget::requiredFormat());
    QApplication app(argc, argv);
    QTranslator translator;
    QTranslator qtTranslator;
    kvelta::loadCatalogues(QLocale::system().name(), translator, qtTranslator);
    app.installTranslator(&translator);
    app.installTranslator(&qtTranslator);
    if (!GLWidget::legacyGLProblem().isEmpty()) return 1;

    MainWindow w;
    watchFirstFrame(w.glWidget, launched);
    w.show();
    return app.exec();
}
