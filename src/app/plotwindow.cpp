// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotwindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "atomicsave.h"
#include "exportpath.h"
#include "motioncsv.h"
#include "motionrecord.h"

namespace {

// The triad's colours, so that a curve and its axis in the view look alike.
const QColor kAxisColors[3] = {QColor(255, 77, 77), QColor(77, 255, 77), QColor(77, 77, 255)};
const QColor kDriftColors[2] = {QColor(230, 230, 230), QColor(255, 170, 0)};
const char *const kOmegaNames[3] = {"\xcf\x89x", "\xcf\x89y", "\xcf\x89z"}; // ωx ωy ωz
const char *const kDriftNames[2] = {"2E", "|L|\xc2\xb2"};                   // 2E |L|²

// Light on the dark background of the 3D view.
void styleAxisRect(QCPAxisRect *rect)
{
    const QColor fg(200, 200, 200);
    for (QCPAxis *axis : rect->axes()) {
        axis->setBasePen(QPen(fg));
        axis->setTickPen(QPen(fg));
        axis->setSubTickPen(QPen(fg));
        axis->setTickLabelColor(fg);
        axis->setLabelColor(fg);
        axis->grid()->setPen(QPen(QColor(70, 70, 70), 0, Qt::DotLine));
    }
}

void styleLegend(QCPLegend *legend)
{
    legend->setVisible(true);
    legend->setBrush(QBrush(QColor(0, 0, 0, 160)));
    legend->setBorderPen(QPen(QColor(110, 110, 110)));
    legend->setTextColor(QColor(220, 220, 220));
}

// A value range with room around the curves; a flat curve still gets a visible band.
void fitValueAxis(QCPAxis *axis, double lo, double hi)
{
    if (!(lo <= hi)) {
        axis->setRange(-1, 1);
        return;
    }
    double pad = (hi - lo) * 0.08;
    if (!(pad > 0)) pad = std::max(1e-9, std::fabs(hi) * 0.1 + (hi == 0 ? 1 : 0));
    axis->setRange(lo - pad, hi + pad);
}

} // namespace

PlotWindow::PlotWindow(const kvelta::MotionRecord *samples, QWidget *parent)
    : QWidget(parent, Qt::Window), record(samples)
{
    setObjectName(QStringLiteral("plotWindow"));
    resize(640, 520);

    plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("plot"));
    plot->setBackground(QBrush(Qt::black));
    // Thousands of points per curve at up to 30 frames a second: smooth lines cost more
    // than they show.
    plot->setNotAntialiasedElements(QCP::aePlottables);
    plot->setPlottingHints(QCP::phCacheLabels | QCP::phFastPolylines);

    QCPAxisRect *omegaRect = plot->axisRect();
    driftRect = new QCPAxisRect(plot);
    plot->plotLayout()->addElement(1, 0, driftRect);
    plot->plotLayout()->setRowStretchFactor(0, 3);
    plot->plotLayout()->setRowStretchFactor(1, 2);
    // The two plots share the time axis: line up their left edges.
    QCPMarginGroup *margins = new QCPMarginGroup(plot);
    omegaRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    driftRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    styleAxisRect(omegaRect);
    styleAxisRect(driftRect);

    for (int i = 0; i < 3; ++i) {
        omegaGraph[i] = plot->addGraph(omegaRect->axis(QCPAxis::atBottom), omegaRect->axis(QCPAxis::atLeft));
        omegaGraph[i]->setPen(QPen(kAxisColors[i], 1));
        omegaGraph[i]->setName(QString::fromUtf8(kOmegaNames[i]));
    }
    styleLegend(plot->legend);
    omegaRect->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    driftLegend = new QCPLegend;
    driftRect->insetLayout()->addElement(driftLegend, Qt::AlignTop | Qt::AlignRight);
    driftLegend->setLayer(QStringLiteral("legend"));
    styleLegend(driftLegend);
    for (int i = 0; i < 2; ++i) {
        driftGraph[i] = plot->addGraph(driftRect->axis(QCPAxis::atBottom), driftRect->axis(QCPAxis::atLeft));
        driftGraph[i]->setPen(QPen(kDriftColors[i], 1));
        driftGraph[i]->removeFromLegend(plot->legend);
        driftGraph[i]->addToLegend(driftLegend);
    }
    for (QCPAxisRect *rect : {omegaRect, driftRect})
        rect->axis(QCPAxis::atBottom)->setRange(0, kvelta::MotionRecord::kWindowSeconds);

    exportButton = new QPushButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QPushButton::clicked, this, &PlotWindow::exportData);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(plot, 1);
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    layout->addLayout(buttons);

    repaintTimer = new QTimer(this);
    repaintTimer->setInterval(kRepaintMs);
    connect(repaintTimer, &QTimer::timeout, this, &PlotWindow::refresh);

    retranslate();
}

void PlotWindow::retranslate()
{
    setWindowTitle(tr("Angular velocity plot"));
    exportButton->setText(tr("Export data as CSV\xe2\x80\xa6"));
    plot->axisRect()->axis(QCPAxis::atLeft)->setLabel(tr("angular velocity, rad/s"));
    driftRect->axis(QCPAxis::atLeft)->setLabel(tr("drift since start, ppm"));
    driftRect->axis(QCPAxis::atBottom)->setLabel(tr("simulated time, s"));
    if (isVisible()) plot->replot();
}

void PlotWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void PlotWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    shownAdded = ~std::uint64_t(0); // draw everything held at once
    refresh();
    repaintTimer->start();
}

void PlotWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimised: nobody looks, nothing to repaint.
    repaintTimer->stop();
}

void PlotWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void PlotWindow::clearGraphs()
{
    for (QCPGraph *g : omegaGraph) g->data()->clear();
    for (QCPGraph *g : driftGraph) g->data()->clear();
    for (Series &s : series) s = Series();
}

void PlotWindow::writeBucket(int k)
{
    Series &s = series[k];
    struct P {
        double t, v;
    } p[3] = {{s.tMin, s.vMin}, {s.tMax, s.vMax}, {s.tLast, s.vLast}};
    std::sort(p, p + 3, [](const P &a, const P &b) { return a.t < b.t; });
    QCPGraph *g = seriesGraph(k);
    s.openFrom = p[0].t;
    for (int i = 0; i < 3; ++i)
        if (i == 0 || p[i].t != p[i - 1].t) g->addData(p[i].t, p[i].v);
}

void PlotWindow::addToSeries(int k, double t, double v)
{
    Series &s = series[k];
    if (s.drawn) { // the open bucket's points change: take them out until it is written again
        seriesGraph(k)->data()->remove(s.openFrom, std::numeric_limits<double>::infinity());
        s.drawn = false;
    }
    const long bucket = long(std::floor(t / kBucketSeconds));
    if (bucket != s.bucket) {
        if (s.bucket != -1) writeBucket(k); // complete: its points stay
        s.bucket = bucket;
        s.tMin = s.tMax = t;
        s.vMin = s.vMax = v;
    } else {
        if (v < s.vMin) s.vMin = v, s.tMin = t;
        if (v > s.vMax) s.vMax = v, s.tMax = t;
    }
    s.tLast = t;
    s.vLast = v;
}

void PlotWindow::refresh()
{
    const std::size_t n = record->size();
    const std::uint64_t added = record->added();
    if (record->generation() != shownGeneration || shownAdded > added) {
        // A new motion, or a full redraw asked for.
        clearGraphs();
        shownGeneration = record->generation();
        shownAdded = 0;
    } else if (added == shownAdded) {
        return; // nothing new: the simulation stands still
    }
    const std::uint64_t fresh = added - shownAdded;
    const std::size_t from = fresh >= n ? 0 : n - std::size_t(fresh);
    if (from == 0) clearGraphs(); // more new samples than held: start from what is held
    for (std::size_t i = from; i < n; ++i) {
        const kvelta::MotionSample &s = record->at(i);
        addToSeries(0, s.t, s.wx);
        addToSeries(1, s.t, s.wy);
        addToSeries(2, s.t, s.wz);
        addToSeries(3, s.t, record->energyDriftPpm(s));
        addToSeries(4, s.t, record->momentumDriftPpm(s));
    }
    // The open bucket is drawn as far as it goes, up to the latest sample.
    for (int k = 0; k < 5; ++k) {
        if (series[k].bucket == -1 || series[k].drawn) continue;
        writeBucket(k);
        series[k].drawn = true;
    }
    shownAdded = added;

    // The same samples as the record holds, no older.
    const double oldest = n ? record->at(0).t : 0;
    for (QCPGraph *g : omegaGraph) g->data()->removeBefore(oldest);
    for (QCPGraph *g : driftGraph) g->data()->removeBefore(oldest);

    const double window = kvelta::MotionRecord::kWindowSeconds;
    const double left = std::max(0.0, record->time() - window);
    for (QCPAxisRect *rect : {plot->axisRect(), driftRect})
        rect->axis(QCPAxis::atBottom)->setRange(left, left + window);

    auto span = [](QCPGraph *const *graphs, int count, double &lo, double &hi) {
        lo = 1, hi = -1;
        for (int k = 0; k < count; ++k) {
            bool found = false;
            const QCPRange r = graphs[k]->getValueRange(found);
            if (!found) continue;
            if (lo > hi) {
                lo = r.lower;
                hi = r.upper;
            } else {
                lo = std::min(lo, r.lower);
                hi = std::max(hi, r.upper);
            }
        }
    };
    double lo, hi;
    span(omegaGraph, 3, lo, hi);
    fitValueAxis(plot->axisRect()->axis(QCPAxis::atLeft), lo, hi);
    span(driftGraph, 2, lo, hi);
    fitValueAxis(driftRect->axis(QCPAxis::atLeft), lo, hi);

    // The latest drift in the legend, to read without following the curve.
    for (int k = 0; k < 2; ++k) {
        const double d =
            n ? (k == 0 ? record->energyDriftPpm(record->at(n - 1)) : record->momentumDriftPpm(record->at(n - 1)))
              : 0.0;
        driftGraph[k]->setName(QString::fromUtf8(kDriftNames[k]) + QStringLiteral("  ") + QString::number(d, 'g', 3)
                               + QStringLiteral(" ppm"));
    }
    plot->replot();
}

void PlotWindow::exportData()
{
    if (!askSaveFileName) return;
    QString path =
        askSaveFileName(tr("Export data as CSV"), startFolder, tr("CSV files *.csv (*.csv);;All files (*.*)"));
    if (path.isEmpty()) return;
    if (!kvelta::mayReplace(this, path, kvelta::withExtension(path, QStringLiteral("csv")))) return;
    exportCsv(kvelta::withExtension(path, QStringLiteral("csv")));
}

bool PlotWindow::exportCsv(const QString &path)
{
    const bool ok = kvelta::saveAtomically(
        path, [this](const kvelta::OutputSink &sink) { return kvelta::writeMotionCsv(*record, sink); });
    if (!ok) QMessageBox::warning(nullptr, tr("Warning"), tr("Can't write to ") + path);
    return ok;
}
