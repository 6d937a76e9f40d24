// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the tests: temporary home and working folders,
// and a catcher that answers modal message boxes the way a user would.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QTest>
#include <QAbstractButton>

#include <memory>

namespace testutil {

// Polls for modal boxes every 50 ms, records their window title and text, and closes them
// with the button in `answer` when the box has it, else with OK.
// A single zero-delay timer is not enough: boxes may appear several event-loop turns later.
class ModalCatcher : public QObject
{
public:
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    explicit ModalCatcher(int intervalMs = 50)
    {
        timer.setInterval(intervalMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }
    struct Box {
        QString title;
        QString text;
    };
    QList<Box> boxes;

    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) return;
        Box b;
        b.title = w->windowTitle();
        if (auto *mb = qobject_cast<QMessageBox *>(w)) b.text = mb->text();
        boxes.append(b);
        if (auto *mb = qobject_cast<QMessageBox *>(w)) {
            if (QAbstractButton *chosen = mb->button(answer)) {
                chosen->click();
                return;
            }
            if (QAbstractButton *ok = mb->button(QMessageBox::Ok)) {
                ok->click();
                return;
            }
            mb->done(0);
            return;
        }
        w->close();
    }
    QStringList texts() const
    {
        QStringList l;
        for (const Box &b : boxes) l << b.text;
        return l;
    }

private:
    QTimer timer;
};

// Lets everything already queued run (a warning shown from the event loop among it) and waits
// until no modal box is open: afterwards a box that was due has been seen by a ModalCatcher.
inline bool settle(int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [reached] { *reached = true; });
    return QTest::qWaitFor([reached] { return *reached && !QApplication::activeModalWidget(); }, timeoutMs);
}

inline bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(data) == data.size();
}

} // namespace testutil
