// SPDX-License-Identifier: GPL-3.0-or-later
#include "videoexportdialog.h"

#include <QStandardItemModel>

#include "ui_videoexportdialog.h"

using kvelta::VideoEncoder;
using kvelta::VideoFormat;

namespace {

const int kFramesPerSecond[] = {25, 30, 50, 60};
// GIF stores frame times in hundredths of a second, and players hold a frame shown for less than
// two of them far longer: 50 frames per second is as fast as a GIF plays.
const int kGifMaxFramesPerSecond = 50;

void setItemEnabled(QComboBox *box, int index, bool on, const QString &why)
{
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model())) {
        QStandardItem *item = model->item(index);
        item->setEnabled(on);
        item->setToolTip(on ? QString() : why);
    }
}

} // namespace

VideoExportDialog::VideoExportDialog(QWidget *parent) : QDialog(parent), ui(new Ui_VideoExportDialog)
{
    ui->setupUi(this);
    // A format whose encoder this system's FFmpeg lacks can't be chosen; its tip says why.
    for (VideoFormat f : {VideoFormat::H264, VideoFormat::Vp9, VideoFormat::Gif}) {
        const QString missing = VideoEncoder::missingEncoder(f);
        setItemEnabled(ui->format, int(f), missing.isEmpty(), missing);
    }
    for (int i = 0; i < ui->format->count(); ++i) {
        if (VideoEncoder::missingEncoder(VideoFormat(i)).isEmpty()) {
            ui->format->setCurrentIndex(i);
            break;
        }
    }
    connect(ui->format, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { formatChosen(); });
    connect(ui->framesPerSecond, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { updateSummary(); });
    connect(ui->length, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { updateSummary(); });
    connect(ui->side, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { updateSummary(); });
    connect(ui->side, &QSpinBox::editingFinished, this, [this] { makeSideEven(); });
    formatChosen();
}

VideoExportDialog::~VideoExportDialog()
{
    delete ui;
}

void VideoExportDialog::setRecording(const kvelta::VideoRecording &r)
{
    ui->length->setValue(r.seconds);
    for (int i = 0; i < ui->framesPerSecond->count(); ++i)
        if (kFramesPerSecond[i] == r.framesPerSecond) ui->framesPerSecond->setCurrentIndex(i);
    ui->side->setValue(r.side);
    makeSideEven();
    if (VideoEncoder::missingEncoder(r.format).isEmpty()) ui->format->setCurrentIndex(int(r.format));
    formatChosen();
}

kvelta::VideoRecording VideoExportDialog::recording() const
{
    kvelta::VideoRecording r;
    r.seconds = ui->length->value();
    r.framesPerSecond = kFramesPerSecond[qBound(0, ui->framesPerSecond->currentIndex(), 3)];
    r.side = ui->side->value() & ~1;
    r.format = VideoFormat(qBound(0, ui->format->currentIndex(), 2));
    return r;
}

void VideoExportDialog::formatChosen()
{
    const bool gif = ui->format->currentIndex() == int(VideoFormat::Gif);
    for (int i = 0; i < ui->framesPerSecond->count(); ++i) {
        const bool on = !gif || kFramesPerSecond[i] <= kGifMaxFramesPerSecond;
        setItemEnabled(ui->framesPerSecond, i, on, tr("A GIF plays at most 50 frames per second"));
        if (!on && ui->framesPerSecond->currentIndex() == i) ui->framesPerSecond->setCurrentIndex(i - 1);
    }
    updateSummary();
}

// H.264 and VP9 keep colour at half resolution, in pairs of pixels: the sides are even.
void VideoExportDialog::makeSideEven()
{
    if (ui->side->value() % 2) ui->side->setValue(ui->side->value() + 1);
}

void VideoExportDialog::updateSummary()
{
    const kvelta::VideoRecording r = recording();
    const int frames = kvelta::recordingFrameCount(r.seconds, r.framesPerSecond);
    ui->summary->setText(tr("Frames: %1").arg(frames));
}
