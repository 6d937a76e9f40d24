// SPDX-License-Identifier: GPL-3.0-or-later
// File → Export video…: the options dialog the window's Dialogs open; the export itself is the
// export controller's (exportcontroller.cpp).
#include "mainwindow.h"

#include <QDialog>

#include "exportcontroller.h"
#include "replaycontroller.h"
#include "videoexportdialog.h"

bool MainWindow::Dialogs::videoRecording(QWidget *parent, kvelta::VideoRecording *recording)
{
    VideoExportDialog dialog(parent);
    dialog.setRecording(*recording);
    if (dialog.exec() != QDialog::Accepted) return false;
    *recording = dialog.recording();
    return true;
}

void MainWindow::on_actionExport_video_triggered()
{
    // A replay's video runs to the toss's end at the slow motion chosen.
    exports->exportVideo(isReplaying() ? replay->remaining() / replay->rate() : 0);
}
