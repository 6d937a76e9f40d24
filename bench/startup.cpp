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

namespace bench {

// ---- 5. start-up ---------------------------------------------------------------------------

struct StartResult {
    double ns = 0, rssKb = 0;
    int runs = 0;
};

// Each program runs as a fresh child process and prints one line with the time to its first frame
// and its resident memory. The samples are gathered per program, and their medians fill rows 5a
// and 5b.
void benchStartup(const QString &tmp)
{
    progress("start-up");
    const QString home = tmp + QStringLiteral("/home");
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home); // no per-user presets: default.ini is read
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("generic"));

    // The order matters: index 0 is the real program and 1 the minimal one, and ns and kb are read
    // back by the same index below.
    const QString programs[2] = {QStringLiteral(KVELTA_BENCH_START_EXE), QStringLiteral(KVELTA_BENCH_MINIMAL_EXE)};
    std::vector<double> ns[2], kb[2];
    const int reps = 7;
    for (int rep = -1; rep < reps; ++rep) // run -1 warms the file cache and is not counted
        for (int p = 0; p < 2; ++p) {
            QProcess proc;
            proc.setProcessEnvironment(env);
            proc.setWorkingDirectory(QStringLiteral(KVELTA_DATA_DIR));
            // Only stderr is passed through; stdout stays captured, since the result line is
            // parsed from it.
            proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Taken before start(), so that creating the process counts too; the child gets the
            // moment as an argument.
            const long long launched = nowNs();
            proc.start(programs[p], {QStringLiteral("--launched-at"), QString::number(launched)});
            // Also false when the program could not be started at all. Either way only this sample
            // is lost, and the median is then taken over fewer runs.
            if (!proc.waitForFinished(30000)) {
                proc.kill();
                proc.waitForFinished(1000);
                progress("start-up of %s did not finish", qPrintable(programs[p]));
                continue;
            }
            long long t, rss;
            // Both numbers must parse. A child that quits before its first frame, as the real one
            // does on a GL problem, adds no sample.
            if (std::sscanf(proc.readAllStandardOutput().constData(), "first_frame_ns %lld rss_kb %lld", &t, &rss) == 2
                && rep >= 0) {
                ns[p].push_back(double(t));
                kb[p].push_back(double(rss));
            }
        }
    const double tReal = median(ns[0]), tMin = median(ns[1]);
    const double rReal = median(kb[0]), rMin = median(kb[1]);
    // The limit is absolute, 1e9 ns = 1000 ms; the minimal program only gives the ratio. With no
    // counted run of the real program the verdict gets false.
    addRow("5a", "start-up: process start to first painted frame", num(tReal / 1e6, 0) + " ms",
           num(tMin / 1e6, 0) + " ms (minimal QOpenGLWidget program)", ratioText(tReal, tMin), "< 1000 ms",
           verdict(!ns[0].empty() && tReal < 1e9));
    // Here the limit is relative: with 100 MB for the minimal program, the real one may hold up to
    // 130 MB.
    addRow("5b", "resident memory after the first frame", num(rReal / 1024, 1) + " MB",
           num(rMin / 1024, 1) + " MB (minimal QOpenGLWidget program)", ratioText(rReal, rMin), "≤ 1.3×",
           verdict(!kb[0].empty() && rReal <= 1.3 * rMin));
}

} // namespace bench
