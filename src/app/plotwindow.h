// SPDX-License-Identifier: GPL-3.0-or-later
// The live plot of the motion, a window of its own beside the main window: the angular
// velocity over the last minute of simulated time and, below it, the drift of the two
// invariants since the motion was last started. It shows a MotionRecord that the main
// window fills once per tick, and repaints at most about 30 times a second.
#pragma once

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
}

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
    QCPAxisRect *driftRect;
    QTimer *repaintTimer;

    // Asks for the CSV file name (caption, start folder, filter); the main window routes it
    // through its dialogs, so that tests can answer.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFileName;
    QString startFolder;

    // Brings the graphs up to date with the record and repaints when something changed.
    void refresh();
    // Writes the held samples to path; warns and leaves no file behind on failure.
    bool exportCsv(const QString &path);

signals:
    void closed();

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
        long bucket = -1; // the open bucket, -1 before the first sample
        double tMin = 0, vMin = 0, tMax = 0, vMax = 0, tLast = 0, vLast = 0;
        double openFrom = 0; // first key written for the open bucket
        bool drawn = false;  // the open bucket's points are in the graph
    };
    Series series[5];
    QCPGraph *seriesGraph(int k) const { return k < 3 ? omegaGraph[k] : driftGraph[k - 3]; }
    void addToSeries(int k, double t, double v);
    void writeBucket(int k);

    const kvelta::MotionRecord *record;
    QCPLegend *driftLegend;
    std::uint64_t shownGeneration = ~std::uint64_t(0);
    std::uint64_t shownAdded = 0;
};
