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
#include "axiscolours.h"
#include "exportpath.h"
#include "motioncsv.h"
#include "motionrecord.h"

namespace {

// The triad's colours, so that a curve and its axis in the view look alike.
const QColor kDriftColors[2] = {QColor(230, 230, 230), QColor(255, 170, 0)};
const char *const kOmegaNames[3] = {"\xcf\x89x", "\xcf\x89y", "\xcf\x89z"}; // ωx ωy ωz
const char *const kDriftNames[2] = {"2E", "|L|\xc2\xb2"};                   // 2E |L|²
const QColor kApartColor(120, 200, 255);

// A legend in a row of its own: its entries side by side, without a frame across the width.
void styleLegend(QCPLegend *legend)
{
    legend->setVisible(true);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBrush(Qt::NoBrush);
    legend->setBorderPen(Qt::NoPen);
    legend->setTextColor(QColor(220, 220, 220));
    legend->setColumnSpacing(16);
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

// The drift axis holds ppm; past 1 % (10⁴ ppm) its ticks are labelled in per cent. The steps
// chosen for ppm are round in per cent as well.
const double kPpmPerCent = 1e4;
class DriftTicker : public QCPAxisTicker
{
public:
    bool percent = false;

protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override
    {
        return QCPAxisTicker::getTickLabel(percent ? tick / kPpmPerCent : tick, locale, formatChar, precision);
    }
};

DriftTicker *driftTicker(QCPAxisRect *rect)
{
    return static_cast<DriftTicker *>(rect->axis(QCPAxis::atLeft)->ticker().data());
}

} // namespace

// Light on the dark background of the 3D view.
void PlotWindow::styleAxisRect(QCPAxisRect *rect)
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
    // Rows: ω's legend, ω, the drifts' legend, the drifts.
    plot->plotLayout()->addElement(1, 0, driftRect);
    // The two plots share the time axis: line up their left edges.
    QCPMarginGroup *margins = new QCPMarginGroup(plot);
    omegaRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    driftRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    styleAxisRect(omegaRect);
    styleAxisRect(driftRect);
    driftRect->axis(QCPAxis::atLeft)->setTicker(QSharedPointer<QCPAxisTicker>(new DriftTicker));

    for (int i = 0; i < 3; ++i) {
        omegaGraph[i] = plot->addGraph(omegaRect->axis(QCPAxis::atBottom), omegaRect->axis(QCPAxis::atLeft));
        omegaGraph[i]->setPen(QPen(kvelta::axisColour(i), 1));
        omegaGraph[i]->setName(QString::fromUtf8(kOmegaNames[i]));
    }
    // Each legend in a row of its own above its plot: inside, it would sit on the newest data
    // once the curves scroll (at the right going forwards, at the left going backwards).
    omegaRect->insetLayout()->take(plot->legend);
    plot->plotLayout()->simplify();
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, plot->legend);
    styleLegend(plot->legend);

    driftLegend = new QCPLegend;
    plot->plotLayout()->insertRow(2);
    plot->plotLayout()->addElement(2, 0, driftLegend);
    driftLegend->setLayer(QStringLiteral("legend"));
    styleLegend(driftLegend);
    for (int i = 0; i < 2; ++i) {
        driftGraph[i] = plot->addGraph(driftRect->axis(QCPAxis::atBottom), driftRect->axis(QCPAxis::atLeft));
        // |L|² dashed over the white 2E: where the two drifts are equal, both are seen.
        driftGraph[i]->setPen(QPen(kDriftColors[i], 1, i == 1 ? Qt::DashLine : Qt::SolidLine));
        driftGraph[i]->removeFromLegend(plot->legend);
        driftGraph[i]->addToLegend(driftLegend);
    }
    QCPAxis *apartAxis = driftRect->axis(QCPAxis::atRight);
    apartAxis->setVisible(true);
    apartAxis->setTickLabels(true);
    apartAxis->setLabelColor(kApartColor);
    apartAxis->setTickLabelColor(kApartColor);
    apartGraph = plot->addGraph(driftRect->axis(QCPAxis::atBottom), apartAxis);
    apartGraph->setPen(QPen(kApartColor, 1));
    apartGraph->removeFromLegend(plot->legend);
    apartGraph->addToLegend(driftLegend);
    // The entries at the left of their row rather than spread over it.
    for (QCPLegend *legend : {plot->legend, driftLegend}) {
        QList<double> stretch;
        for (int c = 0; c < legend->columnCount(); ++c) stretch << (c + 1 < legend->columnCount() ? 0.001 : 1.0);
        legend->setColumnStretchFactors(stretch);
    }
    // The legends as high as their one line of entries, the plots sharing the rest 3 : 2.
    plot->plotLayout()->setRowStretchFactors({0.001, 3, 0.001, 2});
    plot->plotLayout()->setRowSpacing(0);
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
    plot->axisRect()->axis(QCPAxis::atLeft)->setLabel(tr("\xcf\x89 as on the panel, rad/s"));
    driftRect->axis(QCPAxis::atLeft)
        ->setLabel(driftTicker(driftRect)->percent ? tr("drift since start, %") : tr("drift since start, ppm"));
    driftRect->axis(QCPAxis::atBottom)->setLabel(tr("time of the panel's motion (clock \xc3\x97 Speed), s"));
    driftRect->axis(QCPAxis::atRight)->setLabel(tr("off the exact motion, degrees"));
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
    apartGraph->data()->clear();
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
    s.drawnCount = 0;
    for (int i = 0; i < 3; ++i)
        if (i == 0 || p[i].t != p[i - 1].t) {
            g->addData(p[i].t, p[i].v);
            s.drawnKeys[s.drawnCount++] = p[i].t;
        }
}

void PlotWindow::addToSeries(int k, double t, double v)
{
    Series &s = series[k];
    if (s.drawn) { // the open bucket's points change: take them out until it is written again
        // By their keys: the time may run either way, and a motion run back over the same
        // times has older points on both sides.
        for (int i = 0; i < s.drawnCount; ++i)
            seriesGraph(k)->data()->remove(s.drawnKeys[i],
                                           std::nextafter(s.drawnKeys[i], std::numeric_limits<double>::infinity()));
        s.drawn = false;
    }
    const long bucket = long(std::floor(t / kBucketSeconds));
    if (!s.open || bucket != s.bucket) {
        if (s.open) writeBucket(k); // complete: its points stay
        s.open = true;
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
        if (std::isfinite(s.apart)) addToSeries(5, s.t, s.apart); // none without an exact motion
    }
    // The open bucket is drawn as far as it goes, up to the latest sample.
    for (int k = 0; k < kSeries; ++k) {
        if (!series[k].open || series[k].drawn) continue;
        writeBucket(k);
        series[k].drawn = true;
    }
    shownAdded = added;

    // The times the record holds; the curves keep nothing outside them.
    double first = 0, last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = record->at(i).t;
        if (i == 0 || t < first) first = t;
        if (i == 0 || t > last) last = t;
    }
    if (n) {
        for (QCPGraph *g : omegaGraph) g->data()->removeBefore(first), g->data()->removeAfter(last);
        for (QCPGraph *g : driftGraph) g->data()->removeBefore(first), g->data()->removeAfter(last);
        apartGraph->data()->removeBefore(first), apartGraph->data()->removeAfter(last);
    }
    // A minute of the axis, ending at the latest sample (or, running backwards, starting
    // there); the start of the motion stays in sight until its first samples go.
    if (added == n) first = std::min(first, 0.0), last = std::max(last, 0.0);
    const double window = kvelta::MotionRecord::kWindowSeconds;
    const double left = record->runsBackward() ? std::min(last, record->time() + window) - window
                                               : std::max(first, record->time() - window);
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
    const bool percent = lo <= hi && std::max(std::fabs(lo), std::fabs(hi)) > kPpmPerCent;
    if (percent != driftTicker(driftRect)->percent) {
        driftTicker(driftRect)->percent = percent;
        retranslate(); // the axis's unit
    }
    span(&apartGraph, 1, lo, hi);
    fitValueAxis(driftRect->axis(QCPAxis::atRight), lo, hi);

    // The latest drift in the legend, to read without following the curve.
    for (int k = 0; k < 2; ++k) {
        const double d =
            n ? (k == 0 ? record->energyDriftPpm(record->at(n - 1)) : record->momentumDriftPpm(record->at(n - 1)))
              : 0.0;
        driftGraph[k]->setName(QString::fromUtf8(kDriftNames[k]) + QStringLiteral("  ")
                               + (percent ? QString::number(d / kPpmPerCent, 'g', 3) + QStringLiteral(" %")
                                          : QString::number(d, 'g', 3) + QStringLiteral(" ppm")));
    }
    const double apart = n ? record->at(n - 1).apart : 0.0;
    apartGraph->setName(
        tr("off the exact motion") + QStringLiteral("  ")
        + (std::isfinite(apart) ? QString::number(apart, 'g', 3) + QChar(0x00b0) : QString(QChar(0x2014))));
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
    if (!ok)
        QMessageBox::warning(nullptr, tr("Warning"), tr("Can't write to ") + path);
    else
        emit written(path);
    return ok;
}

QRect kvelta::plotWindowPlace(const QRect &available, const QRect &mainFrame, const QRect &panel, const QRect &view,
                              const QSize &size, const QRect &taken)
{
    const int gap = 8;
    // Beside the main window, where the whole plot fits on the screen.
    const QRect beside[4] = {
        QRect(QPoint(mainFrame.right() + 1 + gap, mainFrame.top()), size),
        QRect(QPoint(mainFrame.left() - gap - size.width(), mainFrame.top()), size),
        QRect(QPoint(mainFrame.left(), mainFrame.bottom() + 1 + gap), size),
        QRect(QPoint(mainFrame.left(), mainFrame.top() - gap - size.height()), size),
    };
    for (const QRect &r : beside)
        if (available.contains(r) && !r.intersects(taken)) return r;

    // Else over the view: the part of the screen on the view's side of the panel, the plot
    // against the panel (so that it covers the view rather than what lies beyond), shrunk to
    // fit where that part is smaller than the plot.
    QRect room = available;
    const bool panelRight = panel.center().x() >= view.center().x();
    if (panelRight)
        room.setRight(qMin(room.right(), panel.left() - 1 - gap));
    else
        room.setLeft(qMax(room.left(), panel.right() + 1 + gap));
    if (room.width() <= 0 || room.height() <= 0) room = available; // no room beside the panel at all
    const int w = qMin(size.width(), room.width()), h = qMin(size.height(), room.height());
    const int x = panelRight ? room.right() + 1 - w : room.left();
    // Level with the view, so that the main window's menu bar stays in sight; where that covers
    // the other side window, at the foot of the room or at its far side, whichever covers least.
    const int y = qBound(room.top(), view.top(), room.bottom() + 1 - h);
    const int farX = panelRight ? room.left() : room.right() + 1 - w;
    const QRect candidates[4] = {QRect(x, y, w, h), QRect(x, room.bottom() + 1 - h, w, h), QRect(farX, y, w, h),
                                 QRect(farX, room.bottom() + 1 - h, w, h)};
    auto covered = [&taken](const QRect &r) {
        const QRect c = r & taken;
        return qint64(c.width()) * c.height();
    };
    QRect best = candidates[0];
    for (const QRect &r : candidates)
        if (covered(r) < covered(best)) best = r;
    return best;
}
