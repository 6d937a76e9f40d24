// SPDX-License-Identifier: GPL-3.0-or-later
// The Tosses window: a gyroscope recording's tosses found and fitted, a side window of its own
// beside the main window. The table holds the joint fit (one body over all tosses) on top and
// one row per toss below; a toss's start and end cells can be edited and a toss dropped, which
// fits the recording again over the windows left. "Fit air drag" fits it again with a drag
// torque in the flight (the joint row then gives its coefficient). Selecting a toss plots its
// measured ω as points over the fitted motion, with the residual below, and sends its measured L
// path to the phase portrait. Its body goes into the panel or into a preset through the main window.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "gyroseries.h"
#include "poinsot.h"
#include "tosses.h"

class PhasePortrait;
class QCPAxisRect;
class QCPGraph;
class QCustomPlot;
class QTableWidgetItem;
class Ui_TossesWindow;

class TossesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TossesWindow(QWidget *parent);
    ~TossesWindow() override;

    // The table's columns.
    enum Column {
        Start,
        End,
        Duration,
        MeanRate,
        Flips,
        I1,
        I2,
        I3,
        W0x,
        W0y,
        W0z,
        Rms,
        PeriodMeasured,
        PeriodFit,
        Clipped,
        Bias,
        Rotation,
        Drag, // shown when the drag is fitted
        Columns
    };

    // A recording read (path as the user chose it, the reader's notes): fitted, with a busy
    // cursor, and shown.
    void setRecording(const QString &path, const kvelta::GyroSeries &series, const QStringList &notes);

    const QString &file() const { return path; }
    const kvelta::GyroSeries &series() const { return samples; }
    const kvelta::JointFit &fit() const { return joint; }
    // The selected toss (0-based), −1 for the joint row or none.
    int selectedToss() const;
    void selectToss(int toss);

    // A toss's window moved to the samples within [start, end] s, or dropped; the recording is
    // fitted again over the windows. False (and nothing changed) for a window of too few samples.
    bool setWindow(int toss, double start, double end);
    void dropToss(int toss);

    // The fitted motion (free, or with drag when that is fitted) as the sensor sees it (bias
    // added) at each sample of a toss's window.
    std::vector<Eigen::Vector3d> fittedOmega(int toss) const;
    // The body-frame ω (bias removed, turned into the principal axes) at each sample of a toss.
    std::vector<kvelta::Vector3> principalOmega(int toss) const;
    // A toss's ω₀ in the principal axes: what the panel takes.
    kvelta::Vector3 principalW0(int toss) const;
    kvelta::Vector3 moments() const { return joint.moments; }

    // Writes the table as `kvelta --tosses` does; false (with a warning) when it cannot.
    bool exportTable(const QString &filePath);

    QTableWidgetItem *cell(int row, int column) const;
    QCustomPlot *plot;
    QCPGraph *measuredGraph[3], *fittedGraph[3], *residualGraph[3];
    QCPAxisRect *residualRect;

    // Asks for the CSV file name (caption, start folder, filter); the main window routes it
    // through its dialogs, so that tests can answer.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFileName;
    QString startFolder;
    // The phase portrait: the one open (null when it is not), or opened when `open` is true.
    std::function<PhasePortrait *(bool open)> portrait;

    Ui_TossesWindow *ui;

signals:
    // A toss row was selected: its index, −1 for the joint row or none.
    void tossSelected(int toss);
    // "Use this body": the joint moments and the chosen toss's ω₀ in the principal axes.
    void useBody(const kvelta::Vector3 &moments, const kvelta::Vector3 &omega);
    // "Save as preset…": the name typed, with the same body.
    void savePreset(const QString &name, const kvelta::Vector3 &moments, const kvelta::Vector3 &omega);
    // The table export wrote path.
    void written(const QString &path);
    void closed();

public slots:
    void exportData();
    void useThisBody();
    void saveAsPreset();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void retranslate();
    void refit(const std::vector<kvelta::Toss> &windows);
    void dragToggled();
    kvelta::FitOptions fitOptions() const;
    void fillTable();
    void cellEdited(QTableWidgetItem *item);
    void selectionChanged();
    void showToss(int toss);
    void sendPath();
    int bodyToss() const; // the toss whose ω₀ the body takes: the selected one, else the first
    Eigen::Matrix3d rotation() const;

    QString path;
    kvelta::GyroSeries samples;
    QStringList readerNotes;
    kvelta::JointFit joint;
    bool windowsChosen = false; // the user moved or dropped a window: refits keep the windows
    bool filling = false;
};
