// SPDX-License-Identifier: GPL-3.0-or-later
// The live plot of the motion, a window of its own beside the main window: the angular
// velocity over the last minute of the panel's motion (its time is the clock's times Speed)
// and, below it, the drift of the two invariants since the motion was last started, with the
// angle by which the body drawn has parted from the exact motion on the right-hand axis. It
// shows a MotionRecord that the main window fills once per tick, and repaints at most about 30
// times a second.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QCPAxisRect;
class QCPGraph;
class QCPLegend;
class QCustomPlot;
class QPushButton;
class QTimer;
namespace kvelta {
class MotionRecord;

// Where a side window (the plot, the phase portrait) goes (its frame, global coordinates), for a
// frame of the given size: within the screen's available area, beside the main window where
// there is room (right, left, below, above) and `taken` (another side window's frame) is not,
// else over the 3D view, as large as fits there, clear of `taken` if the room allows, but never
// over the panel.
QRect plotWindowPlace(const QRect &available, const QRect &mainFrame, const QRect &panel, const QRect &view,
                      const QSize &size, const QRect &taken = QRect());
} // namespace kvelta

class PlotWindow : public QWidget
{
    Q_OBJECT

public:
    PlotWindow(const kvelta::MotionRecord *record, QWidget *parent);

    static const int kRepaintMs = 33;
    // A minute of ticks is far more points than pixels: the curves keep, per tenth of a
    // simulated second, the smallest, the largest and the latest sample (all real samples).
    static constexpr double kBucketSeconds = 0.1;

    QCustomPlot *plot;
    QPushButton *exportButton;
    QCPGraph *omegaGraph[3]; // ωx, ωy, ωz
    QCPGraph *driftGraph[2]; // 2E, |L|²
    QCPGraph *apartGraph;    // degrees between the body and the exact motion, on the drift plot's right axis
    QCPAxisRect *driftRect;
    QCPLegend *driftLegend;
    QTimer *repaintTimer;

    // Asks for the CSV file name (caption, start folder, filter); the main window routes it
    // through its dialogs, so that tests can answer.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFileName;
    QString startFolder;

    // Brings the graphs up to date with the record and repaints when something changed.
    void refresh();
    // Axes light on the dark background of the 3D view, as the plots of kvelta draw them.
    static void styleAxisRect(QCPAxisRect *rect);
    // Writes the held samples to path; warns and leaves no file behind on failure.
    bool exportCsv(const QString &path);

signals:
    void closed();
    // The CSV export wrote path.
    void written(const QString &path);

public slots:
    void exportData();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void clearGraphs();
    struct Series {
        bool open = false; // a bucket is open (there was a sample)
        long bucket = 0;   // the open bucket
        double tMin = 0, vMin = 0, tMax = 0, vMax = 0, tLast = 0, vLast = 0;
        double drawnKeys[3] = {0, 0, 0}; // keys written for the open bucket
        int drawnCount = 0;
        bool drawn = false; // the open bucket's points are in the graph
    };
    static const int kSeries = 6;
    Series series[kSeries];
    QCPGraph *seriesGraph(int k) const { return k < 3 ? omegaGraph[k] : k < 5 ? driftGraph[k - 3] : apartGraph; }
    void addToSeries(int k, double t, double v);
    void writeBucket(int k);

    const kvelta::MotionRecord *record;
    std::uint64_t shownGeneration = ~std::uint64_t(0);
    std::uint64_t shownAdded = 0;
};
