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

// Either view, repainted at once.
void repaintNow(QOpenGLWidget *view)
{
    // A view of neither type, or a null pointer, fails both casts and is passed over without a
    // repaint or an error.
    if (auto *real = qobject_cast<GLWidget *>(view))
        real->updateGL();
    else if (auto *minimal = dynamic_cast<MinimalSphereView *>(view))
        minimal->updateGL();
}

namespace bench {

// The steady clock is unaffected by changes to the system time, but its zero is arbitrary, so only
// the difference of two readings means anything.
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the calling thread: unlike the wall clock it does not grow while other
// programs on a busy machine hold the processor. Used for work that runs in this thread alone.
long long threadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // The cast comes before the multiplication so that the seconds are scaled to nanoseconds in 64
    // bits.
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Works on its own copy, so the sort leaves the caller's samples in the order they were taken. An
// even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. No samples
// give 0.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Goes to stderr, which keeps stdout for the table alone.
void progress(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::fputs("[bench] ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

long long statusKb(const char *field)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    const std::size_t n = std::strlen(field);
    long long value = -1;
    // The colon must follow the name directly, so a field that merely begins with the same letters
    // does not match. atoll then skips the blanks before the number and stops at the unit behind
    // it.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::atoll(line + n + 1);
            break;
        }
    std::fclose(f);
    return value;
}

// Sets the peak resident size back to the current one, so that VmHWM afterwards is the peak
// of what follows alone.
bool resetPeakRss()
{
    std::FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    // The text is buffered, so a refusal by the kernel may show only when fclose flushes it.
    // fclose stands first in the condition so that the file is closed even after a failed fputs.
    return std::fclose(f) == 0 && ok;
}

void processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Shows a view and waits until it is on screen and has painted at least once.
void showAndWait(QOpenGLWidget *view, int x, int y)
{
    view->move(x, y);
    view->resize(700, 600);
    view->show();
    QElapsedTimer t;
    t.start();
    // Gives up after five seconds and carries on without reporting it, so a window that never
    // appears cannot hang the run.
    while (t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (view->windowHandle() && view->windowHandle()->isExposed() && view->isValid()) break;
    }
    // Exposure and a valid context can come before the first paint; these further events give it
    // time to run.
    processEventsFor(100);
}

// Blocks until the GL has carried out all commands issued so far; without it a timing could cover
// only their submission. The view's context stays current afterwards.
void finishGL(QOpenGLWidget *view)
{
    view->makeCurrent();
    glFinish();
}

// One synchronous repaint, until the GL has finished it.
double paintNs(QOpenGLWidget *view)
{
    const long long t0 = nowNs();
    repaintNow(view);
    finishGL(view);
    return double(nowNs() - t0);
}

// ---- the table -----------------------------------------------------------------------------

struct Row {
    QString id, what, value, reference, ratio, target, verdict;
};

// Filled by addRow in the order the groups run, and sorted in place by printTable.
std::vector<Row> rows;

QString num(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString grouped(long long v)
{
    QString s = QString::number(v);
    // Works from the right so that insertions do not shift the positions still to come: 1234567
    // gets commas at 4, then 1, giving 1,234,567. The limit of 1 for negatives keeps -123 from
    // becoming -,123.
    for (int i = s.size() - 3; i > (s.startsWith('-') ? 1 : 0); i -= 3) s.insert(i, ',');
    return s;
}

QString ratioText(double a, double b)
{
    // A zero or negative reference has no meaningful ratio and is shown as text instead.
    return b > 0 ? num(a / b, 2) + QStringLiteral("×") : QStringLiteral("n/a");
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

void addRow(const QString &id, const QString &what, const QString &value, const QString &reference,
            const QString &ratio, const QString &target, const QString &verdictText)
{
    // The values are matched to Row's members by position, so this order must follow its
    // declaration.
    rows.push_back({id, what, value, reference, ratio, target, verdictText});
}

void printTable()
{
    // Ids compare as text, so 10a would sort before 2a; rows with equal ids keep the order in
    // which they were added.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
    const QStringList head = {QStringLiteral("#"),         QStringLiteral("Measure"), QStringLiteral("Measured"),
                              QStringLiteral("Reference"), QStringLiteral("Ratio"),   QStringLiteral("Target"),
                              QStringLiteral("Verdict")};
    std::vector<int> width;
    for (const QString &h : head) width.push_back(h.size());
    auto cells = [](const Row &r) {
        return QStringList{r.id, r.what, r.value, r.reference, r.ratio, r.target, r.verdict};
    };
    for (const Row &r : rows) {
        const QStringList c = cells(r);
        // Indexes width by cell, so cells() must not return more entries than head has.
        for (int i = 0; i < c.size(); ++i) width[i] = std::max(width[i], int(c[i].size()));
    }
    auto line = [&](const QStringList &c) {
        QString s = QStringLiteral("|");
        // Padding is done on the QString, where × or µ counts as one character; after the
        // conversion to UTF-8 they take more bytes and the columns would drift.
        for (int i = 0; i < c.size(); ++i) s += ' ' + c[i].leftJustified(width[i]) + QStringLiteral(" |");
        std::printf("%s\n", s.toUtf8().constData());
    };
    line(head);
    QStringList rule;
    for (int w : width) rule << QString(w, '-');
    line(rule);
    for (const Row &r : rows) line(cells(r));
    std::fflush(stdout);
}

} // namespace bench
