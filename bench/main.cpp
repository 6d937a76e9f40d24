// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <qcustomplot.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "glwidget.h"
#include "minimal_view.h"
#include "motionrecord.h"
#include "objreader.h"
#include "plotwindow.h"
#include "rigidbody.h"
#include "traceexport.h"

#include "benchcommon.h"

using namespace bench;

// Runs the benchmark groups one after another and prints their table, or, when the first argument
// names a case, does that single job and exits with its code. The groups that need a live GL view
// share one loaded GLWidget, and the ones after its deletion get only the temporary folder. That
// folder goes away with tmp when main returns, so files the groups leave in it do not outlive the
// run.
int main(int argc, char *argv[])
{
    // Meshes are found relative to the working folder, as the program finds them.
    if (!QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR))) {
        std::fprintf(stderr, "cannot enter %s\n", KVELTA_DATA_DIR);
        return 1;
    }
    // The case modes branch off before the QApplication below is made: runMeshCase and
    // runMeshTimes construct their own, and a process may hold only one at a time. It also keeps
    // the memory of the widgets below out of the peaks a child measures.
    if (argc >= 4 && std::strcmp(argv[1], "--mesh-case") == 0) return runMeshCase(argc, argv, argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "--massprops-case") == 0) return runMassPropertiesCase(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--tosses-case") == 0)
        return runTossesCase(argv[2], argc >= 4 && std::strcmp(argv[3], "warm") == 0);
    // The case names start at argv[3], after the mode and the mesh path. With 7 rounds the median
    // is the fourth smallest time.
    if (argc >= 4 && std::strcmp(argv[1], "--mesh-times") == 0) {
        QList<QByteArray> cases;
        for (int i = 3; i < argc; ++i) cases << QByteArray(argv[i]);
        return runMeshTimes(argc, argv, argv[2], cases, 7);
    }
    // The test mesh on its own, for profiling the loaders by hand.
    if (argc >= 3 && std::strcmp(argv[1], "--write-mesh") == 0)
        return writeTorusObj(QFile::decodeName(argv[2])) ? 0 : 1;

    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // --only 1,3 runs the named groups alone (1 integrator, 2 frame, 3 mesh, 4 export, 5 start-up,
    // 6 live plot, 7 exact motion, 8 mass properties, 9 video export, 10 Poinsot's construction and
    // the phase portrait, 11 gyroscope recordings and their tosses; 2t the long-recordings rows of
    // group 2 alone, 2s the rest of group 2 without them).
    QString only = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11");
    // Stopping at i + 1 < argc keeps argv[i + 1] a real argument, so a trailing --only without a
    // value leaves the default list. If the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0) only = QString::fromLatin1(argv[i + 1]);
    // Groups are compared as whole entries, so "1" does not also select "10" or "11". Blanks are
    // not trimmed: "1, 3" yields " 3", which matches no group.
    const QStringList groups = only.split(',');
    const long long start = nowNs();
    auto loadAverage = [] {
        QFile f(QStringLiteral("/proc/loadavg"));
        // Where /proc/loadavg cannot be opened the text is "?", and the run goes on.
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
    };
    progress("load average at start: %s", loadAverage().constData());

    GLWidget *view = new GLWidget("cylinder.obj", QString());
    loadBody(view);
    showAndWait(view, 0, 0);
    QOpenGLWidget *minimal = createMinimalSphereView();
    showAndWait(minimal, 0, 0);

    if (groups.contains("1")) benchIntegrator(view);
    if (groups.contains("1")) benchMotion(view);
    if (groups.contains("2") || groups.contains("2s")) benchFrame(view, minimal);
    if (groups.contains("2") || groups.contains("2t")) benchTurning(view);
    if (groups.contains("6")) benchPlot(view);
    if (groups.contains("7")) benchExact(view);
    if (groups.contains("9")) benchVideo(view, tmp.path());
    if (groups.contains("10")) benchPoinsot(view);
    delete minimal;
    if (groups.contains("4")) {
        fillTraces(view);
        benchExport(view, tmp.path());
    }
    delete view;
    if (groups.contains("3")) benchMesh(tmp.path());
    if (groups.contains("5")) benchStartup(tmp.path());
    if (groups.contains("8")) benchMassProperties(tmp.path());
    if (groups.contains("11")) benchTosses(tmp.path());

    progress("load average at end: %s", loadAverage().constData());
    printTable();
    progress("done in %.0f s", double(nowNs() - start) / 1e9);
    return 0;
}
