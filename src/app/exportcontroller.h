// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu's exports (an image of the view, the traces as OBJ lines, a video of the motion)
// and the plot window's CSV: the questions asked through the window's dialogs, the files written
// whole or not at all, and what the status bar is told. The window keeps the menus and the layout
// and hands each action over.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "mainwindow.h"

class GLWidget;
class QTimer;

class ExportController : public QObject
{
    Q_OBJECT

public:
    // Asks for a file to write: the dialog of one kind ("image", "lines", "video", "csv") opens
    // where the last one of that kind was answered, else in fallback.
    using AskSaveFile = std::function<QString(QWidget *parent, const QString &kind, const QString &caption,
                                              const QString &fallback, const QString &filter)>;

    // view and dialogs are the window's members, read at each export (the view is replaced with
    // each new body, the dialogs by setDialogs); statusTimer is stopped while a video records.
    ExportController(QWidget *owner, GLWidget *const &shownView, MainWindow::Dialogs *const &windowDialogs,
                     QTimer *timer, AskSaveFile ask, const QString &home);

    void exportImage();
    void exportLines();
    // With replaySeconds, a replay's video: that long by default, and the simulation's own length
    // stays the one offered next time.
    void exportVideo(double replaySeconds = 0);
    // The CSV file of the plot window (which writes it): asked as the other exports are.
    QString askCsvFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);

signals:
    void written(const QString &path);
    void warning(const QString &text);
    // A status line of the export's own (a video cancelled), as rich text.
    void status(const QString &html);

private:
    QWidget *window;
    GLWidget *const &view;
    MainWindow::Dialogs *const &dialogs;
    QTimer *statusTimer;
    AskSaveFile askSaveFile;
    QString homePath;
};
