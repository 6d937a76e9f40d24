// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a GL widget for its first painted frame, then prints the time since the given
// launch moment and the resident memory at that point, and ends the program.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QOpenGLWidget>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

long long readStatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

class FirstFrameProbe : public QObject
{
public:
    FirstFrameProbe(QOpenGLWidget *probed, long long launchedNs) : QObject(probed), view(probed), launchNs(launchedNs)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done || watched != view || event->type() != QEvent::Paint) return false;
        // Let the widget paint now (QObject::event is public), so the frame is complete,
        // including the buffer swap, when the clock is read.
        static_cast<QObject *>(view)->event(event);
        view->makeCurrent();
        glFinish();
        const long long now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        done = true;
        std::printf("first_frame_ns %lld rss_kb %lld\n", now - launchNs, readStatusKb("VmRSS"));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

private:
    QOpenGLWidget *view;
    long long launchNs;
    bool done = false;
};

} // namespace

void watchFirstFrame(QOpenGLWidget *view, long long launchNs)
{
    view->installEventFilter(new FirstFrameProbe(view, launchNs));
}

// The launch moment handed down by the bench driver, else the moment this function runs.
long long launchMomentFromArgs(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--launched-at") return QByteArray(argv[i + 1]).toLongLong();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
