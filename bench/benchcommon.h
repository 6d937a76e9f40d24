// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmark groups share: clocks, medians, progress lines, memory readings, showing and
// repainting a view, and the one table that every group adds its rows to. Each group lives in a
// file of its own (integrator, frame, mesh, export, startup, plot, exact,
// mass properties, video) and is run by main.cpp.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class GLWidget;
class QOpenGLWidget;

// Either view (the program's or the minimal reference), repainted at once.
void repaintNow(QOpenGLWidget *view);
QOpenGLWidget *createMinimalSphereView();

namespace bench {

// ---- tools
long long nowNs();
// CPU time of the calling thread: unlike the wall clock it does not grow while other
// programs on a busy machine hold the processor. Used for work that runs in this thread alone.
long long threadCpuNs();
double median(std::vector<double> v);
void progress(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), -1 when unreadable.
long long statusKb(const char *field);
// Sets the peak resident size back to the current one, so that VmHWM afterwards is the peak
// of what follows alone.
bool resetPeakRss();
void processEventsFor(int ms);
// Shows a view and waits until it is on screen and has painted at least once.
void showAndWait(QOpenGLWidget *view, int x, int y);
void finishGL(QOpenGLWidget *view);
// One synchronous repaint, until the GL has finished it.
double paintNs(QOpenGLWidget *view);

// ---- the table
QString num(double v, int decimals);
QString grouped(long long v);
QString ratioText(double a, double b);
QString verdict(bool met);
void addRow(const QString &id, const QString &what, const QString &value, const QString &reference,
            const QString &ratio, const QString &target, const QString &verdictText);
void printTable();

// ---- shared by the groups
// The body of the default preset: moments 1, 2, 3 and a spin near the middle axis.
void loadBody(GLWidget *v);
// Points one trace holds: its buffer of GLWidget::kTraceDoubles, three doubles a point after the first two.
extern const int kTraceCapacity;
// One timer tick of the view: rotate() with its repaint, until the GL is done; wall time, and the
// CPU time of this thread added to *cpuNs when given.
double tickNs(GLWidget *view, int iterPerFrame, std::vector<double> *cpuNs = nullptr);
// A wandering path on the unit sphere in each trace, full to capacity.
void fillTraces(GLWidget *view);
void setTraceLength(GLWidget *view, int points);
// The body turned a little further at every call, as between two ticks of a run.
void turnBody(GLWidget *view);
// Paints until the trace layer shows the exact traces and their simplified copies hold every
// point, after a jump in length (the copies made in one go).
void settleTraces(GLWidget *view);

// ---- the groups
void benchIntegrator(GLWidget *view);                    // 1
void benchMotion(GLWidget *view);                        // 1, the model of the motion
void benchFrame(GLWidget *view, QOpenGLWidget *minimal); // 2
void benchTurning(GLWidget *view);                       // 2, long recordings
void benchMesh(const QString &tmp);                      // 3
void benchExport(GLWidget *view, const QString &tmp);    // 4
void benchStartup(const QString &tmp);                   // 5
void benchPlot(GLWidget *view);                          // 6
void benchExact(GLWidget *view);                         // 7
void benchMassProperties(const QString &tmp);            // 8
// Child process of group 8: the peak memory of the mass properties of one mesh file.
int runMassPropertiesCase(const QByteArray &path);
void benchVideo(GLWidget *view, const QString &tmp); // 9
void benchPoinsot(GLWidget *view);                   // 10
void benchTosses(const QString &tmp);                // 11
// Child process of group 11: the peak memory of reading and fitting one recording.
int runTossesCase(const QByteArray &path, bool warm);
// The mesh group's child processes and its test mesh.
int runMeshCase(int argc, char **argv, const QByteArray &which, const QByteArray &path);
int runMeshTimes(int argc, char **argv, const QByteArray &path, const QList<QByteArray> &cases, int rounds);
bool writeTorusObj(const QString &path);

} // namespace bench
