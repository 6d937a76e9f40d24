// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest Qt program with a GL view: one window, one lit sphere. Reports its first frame.
#include <QApplication>
#include <QOpenGLWidget>

QOpenGLWidget *createMinimalSphereView();
void watchFirstFrame(QOpenGLWidget *view, long long launchNs);
long long launchMomentFromArgs(int argc, char **argv);

int main(int argc, char *argv[])
{
    const long long launched = launchMomentFromArgs(argc, argv);
    QApplication app(argc, argv);
    QOpenGLWidget *view = createMinimalSphereView();
    view->resize(700, 600);
    watchFirstFrame(view, launched);
    view->show();
    const int rc = app.exec();
    delete view;
    return rc;
}
