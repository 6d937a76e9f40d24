// SPDX-License-Identifier: GPL-3.0-or-later
// File → Open gyroscope recording: a phone's recording of real tosses read (phyphox's export
// directly, any other CSV through the columns dialog), fitted and shown in the Tosses window,
// whose fitted body goes into the panel or a preset from here.
#include "mainwindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "glwidget.h"
#include "gyrocsvdialog.h"
#include "gyrorecording.h"
#include "phaseportrait.h"
#include "plotwindow.h"
#include "poinsotcontrols.h"
#include "settingsfile.h"
#include "tosseswindow.h"
#include "ui_mainwindow.h"

namespace {

// Enough of a CSV's first lines for its header and a preview of its rows.
const qint64 kHeadBytes = 16 * 1024;

} // namespace

void MainWindow::on_actionOpen_gyroscope_recording_triggered()
{
    const QString path = askOpenFile(QStringLiteral("recording"), tr("Open gyroscope recording"), homePath,
                                     tr("Recordings (*.zip *.csv *.txt *.tsv);;All files (*)"));
    if (path.isEmpty()) return;
    // A device or a pipe would be read forever; nothing is touched.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        warn(tr("Can't open ") + path);
        return;
    }
    QByteArray head = file.read(kHeadBytes);
    if (file.atEnd() && !head.endsWith('\n')) head += '\n';
    file.close();

    kvelta::GyroSeries series;
    kvelta::GyroReadReport report;
    bool read = false;
    // A zip (phyphox's export, or else refused by the reader), or phyphox's CSV with the
    // gyroscope's columns by name, needs no questions.
    if (head.startsWith("PK") || head.contains("Gyroscope x")) {
        read = kvelta::readGyroRecording(path, series, report);
    } else {
        GyroCsvDialog dialog(head, this);
        dialog.setWindowTitle(tr("Columns of %1").arg(QFileInfo(path).fileName()));
        if (dialog.exec() != QDialog::Accepted) return;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            warn(tr("Can't open ") + path);
            return;
        }
        read = kvelta::readGyroCsv(in, dialog.csvLayout(), series, report);
    }
    if (!read) {
        warn(tr("Can't read the gyroscope recording %1:\n%2").arg(QDir::toNativeSeparators(path), report.error));
        return;
    }

    if (!tossesWindow) {
        tossesWindow = new TossesWindow(this);
        tossesWindow->startFolder = homePath;
        tossesWindow->askSaveFileName = [this](const QString &caption, const QString &dir, const QString &filter) {
            return askSaveFile(tossesWindow, QStringLiteral("csv"), caption, dir, filter);
        };
        tossesWindow->portrait = [this](bool open) -> PhasePortrait * {
            if (!poinsotControls) return nullptr;
            if (open) {
                const bool shown = poinsotControls->portrait && poinsotControls->portrait->isVisible();
                poinsotControls->phasePortrait->setChecked(true);
                // Newly shown, it keeps clear of the Tosses window it was opened from.
                if (!shown && poinsotControls->portrait) placeSideWindow(poinsotControls->portrait, tossesWindow);
                if (poinsotControls->portrait) poinsotControls->portrait->raise();
            }
            PhasePortrait *shown = poinsotControls->portrait;
            return shown && shown->isVisible() ? shown : nullptr;
        };
        connect(tossesWindow, &TossesWindow::written, this, &MainWindow::sayWritten);
        connect(tossesWindow, &TossesWindow::useBody, this, &MainWindow::useFittedBody);
        // A toss picked in the table is replayed in the 3D view; the joint row, or none, puts
        // the simulation back.
        connect(tossesWindow, &TossesWindow::tossSelected, this, [this](int toss) {
            if (toss >= 0)
                replayToss(tossesWindow->series(), tossesWindow->fit(), toss);
            else
                stopReplay();
        });
        connect(tossesWindow, &TossesWindow::savePreset, this, &MainWindow::saveFittedPreset);
        for (QAction *action : findChildren<QAction *>())
            if (!action->shortcut().isEmpty()) tossesWindow->addAction(action);
    }
    if (!tossesWindow->isVisible()) {
        const QWidget *portrait = poinsotControls ? poinsotControls->portrait : nullptr;
        const QWidget *other = plotWindow && plotWindow->isVisible() ? static_cast<const QWidget *>(plotWindow)
                               : portrait && portrait->isVisible()   ? portrait
                                                                     : nullptr;
        placeSideWindow(tossesWindow, other);
    }
    // Another recording: the replay of the last one's toss ends first.
    stopReplay();
    tossesWindow->show();
    tossesWindow->raise();
    tossesWindow->setRecording(path, series, report.notes);
}

void MainWindow::useFittedBody(const kvelta::Vector3 &moments, const kvelta::Vector3 &omega)
{
    // The panel is locked while a toss is replayed: the simulation comes back, then takes the body.
    stopReplay();
    QDoubleSpinBox *boxes[6] = {ui->Ix, ui->Iy, ui->Iz, ui->WX, ui->WY, ui->WZ};
    const double values[6] = {moments[0], moments[1], moments[2], omega[0], omega[1], omega[2]};
    for (int i = 0; i < 6; ++i) boxes[i]->setValue(values[i]);
    LoadValues();
    if (!glWidget->timer->isActive()) on_pushButton_clicked();
}

bool MainWindow::saveFittedPreset(const QString &name, const kvelta::Vector3 &moments, const kvelta::Vector3 &omega)
{
    if (!kvelta::isStorablePresetName(name)) {
        warn(badNameMessage());
        return false;
    }
    // An existing preset is the user's own: it is not replaced unasked.
    if (findPreset(name) >= 0) {
        warn(tr("A preset named “%1” exists already: choose another name.").arg(name));
        return false;
    }
    kvelta::Preset preset;
    preset.name = name;
    preset.ix = moments[0];
    preset.iy = moments[1];
    preset.iz = moments[2];
    preset.wx = omega[0];
    preset.wy = omega[1];
    preset.wz = omega[2];
    preset.speed = ui->speed->value();
    preset.iterPerFrame = int(ui->iterPerFrame->value());
    if (!appendSlot(preset)) {
        warn(tableFullMessage());
        return false;
    }
    ui->Settings->addItem(name);
    SaveSettings();
    return true;
}
