// SPDX-License-Identifier: GPL-3.0-or-later
// The options of a video export: length in simulated seconds, frame rate, size and format.
#pragma once

#include <QDialog>

#include "videorecorder.h"

class Ui_VideoExportDialog;

class VideoExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VideoExportDialog(QWidget *parent = nullptr);
    ~VideoExportDialog() override;

    void setRecording(const kvelta::VideoRecording &recording);
    kvelta::VideoRecording recording() const;

private:
    void formatChosen();
    void makeSideEven();
    void updateSummary();

    Ui_VideoExportDialog *ui;
};
