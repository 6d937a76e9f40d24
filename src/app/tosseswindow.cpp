// SPDX-License-Identifier: GPL-3.0-or-later
#include "tosseswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QSignalBlocker>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "atomicsave.h"
#include "axiscolours.h"
#include "exactmotion.h"
#include "exportpath.h"
#include "phaseportrait.h"
#include "plotwindow.h"
#include "tossreport.h"
#include "ui_tosseswindow.h"

namespace {

// Fits the tosses in one gyroscope recording and shows the result as a table and two plots, ω
// above its residual. setRecording stores the samples and fits them; a moved window, a dropped
// toss or the drag box fits again. A fit replaces `joint` whole, after which the table is filled
// anew and a toss selected, and the selection draws the plots and feeds the phase portrait. Row 0
// of the table is the joint fit, so toss k, counted from 0, stands in row k + 1. Plots use the
// sensor's axes; the body handed out by signals uses the principal ones.
const QColor kFittedColor(235, 235, 235);
const char *const kOmegaNames[3] = {"\xcf\x89x", "\xcf\x89y", "\xcf\x89z"}; // ωx ωy ωz

// Counts significant digits, not decimals, and writes in the user's locale: 0.012345 with 3 digits
// is 0.0123, and 1234.5 becomes 1.23e+03.
QString number(double v, int digits = 4)
{
    return QLocale().toString(v, 'g', digits);
}

} // namespace

TossesWindow::TossesWindow(QWidget *parent) : QWidget(parent, Qt::Window), ui(new Ui_TossesWindow)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("tossesWindow"));
    // Beside a main window of its own size on a 1600-pixel-wide screen.
    resize(780, 640);
    ui->table->setColumnCount(Columns);
    ui->table->verticalHeader()->setDefaultSectionSize(ui->table->fontMetrics().height() + 6);

    plot = new QCustomPlot(ui->plotArea);
    plot->setObjectName(QStringLiteral("tossPlot"));
    plot->setMinimumHeight(220);
    plot->setBackground(QBrush(Qt::black));
    plot->setNotAntialiasedElements(QCP::aePlottables);
    ui->plotLayout->addWidget(plot);
    QCPAxisRect *omegaRect = plot->axisRect();
    residualRect = new QCPAxisRect(plot);
    plot->plotLayout()->addElement(1, 0, residualRect);
    // One margin group for both plots keeps their left and right edges in line, so that a time
    // stands at the same place in each although their value labels differ in width.
    QCPMarginGroup *margins = new QCPMarginGroup(plot);
    omegaRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    residualRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    PlotWindow::styleAxisRect(omegaRect);
    PlotWindow::styleAxisRect(residualRect);
    for (int i = 0; i < 3; ++i) {
        measuredGraph[i] = plot->addGraph(omegaRect->axis(QCPAxis::atBottom), omegaRect->axis(QCPAxis::atLeft));
        measuredGraph[i]->setLineStyle(QCPGraph::lsNone);
        measuredGraph[i]->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kvelta::axisColour(i), 3));
        measuredGraph[i]->setPen(QPen(kvelta::axisColour(i)));
        fittedGraph[i] = plot->addGraph(omegaRect->axis(QCPAxis::atBottom), omegaRect->axis(QCPAxis::atLeft));
        // One colour for the model, whose components the points beside it tell apart.
        fittedGraph[i]->setPen(QPen(kFittedColor, 1.3));
        // One legend entry is enough for three curves of the same colour.
        if (i > 0) fittedGraph[i]->removeFromLegend();
        residualGraph[i] = plot->addGraph(residualRect->axis(QCPAxis::atBottom), residualRect->axis(QCPAxis::atLeft));
        residualGraph[i]->setLineStyle(QCPGraph::lsNone);
        residualGraph[i]->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kvelta::axisColour(i), 3));
        residualGraph[i]->setPen(QPen(kvelta::axisColour(i)));
        // The residuals have the colours of the measured points, which the legend already names.
        residualGraph[i]->removeFromLegend();
    }
    omegaRect->insetLayout()->take(plot->legend);
    plot->plotLayout()->simplify();
    // A row of its own above the plots for the legend, so that it covers no curve. axisRect(0)
    // used elsewhere counts axis rects only and is still the ω plot.
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, plot->legend);
    plot->legend->setVisible(true);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot->legend->setBrush(Qt::NoBrush);
    plot->legend->setBorderPen(Qt::NoPen);
    plot->legend->setTextColor(QColor(220, 220, 220));
    // Rows are legend, ω and residual. The tiny factor leaves the legend its minimum height, and
    // the plots share the rest as 3 to 1.4, about 68 % for ω.
    plot->plotLayout()->setRowStretchFactors({0.001, 3, 1.4});
    ui->splitter->setStretchFactor(0, 2);
    ui->splitter->setStretchFactor(1, 3);

    connect(ui->table, &QTableWidget::itemChanged, this, &TossesWindow::cellEdited);
    connect(ui->table, &QTableWidget::itemSelectionChanged, this, &TossesWindow::selectionChanged);
    connect(ui->dropButton, &QPushButton::clicked, this, [this] { dropToss(selectedToss()); });
    // The portrait is requested first and the path sent after it, because sendPath gives up when
    // there is no portrait.
    connect(ui->portraitButton, &QPushButton::clicked, this, [this] {
        if (portrait) portrait(true);
        sendPath();
    });
    connect(ui->useButton, &QPushButton::clicked, this, &TossesWindow::useThisBody);
    connect(ui->presetButton, &QPushButton::clicked, this, &TossesWindow::saveAsPreset);
    connect(ui->exportButton, &QPushButton::clicked, this, &TossesWindow::exportData);
    connect(ui->dragCheck, &QCheckBox::toggled, this, &TossesWindow::dragToggled);
    retranslate();
}

TossesWindow::~TossesWindow()
{
    delete ui;
}

// Runs at the end of the constructor too, when there is no recording yet: an empty path then gives
// the plain title and leaves the table unfilled.
void TossesWindow::retranslate()
{
    ui->retranslateUi(this);
    setWindowTitle(path.isEmpty() ? tr("Tosses") : tr("Tosses: %1").arg(QFileInfo(path).fileName()));
    // The order must match the column constants (Start, End, I1 and so on) by which fillTable
    // places its values and the tooltips below find their headers.
    const QStringList headers{tr("Start, s"),
                              tr("End, s"),
                              tr("Duration, s"),
                              tr("Mean |ω|, rad/s"),
                              tr("Flips"),
                              tr("I₁"),
                              tr("I₂"),
                              tr("I₃"),
                              tr("ω₀x, rad/s"),
                              tr("ω₀y, rad/s"),
                              tr("ω₀z, rad/s"),
                              tr("RMS, rad/s"),
                              tr("Flip period, measured, s"),
                              tr("Flip period, fitted, s"),
                              tr("Clipped samples"),
                              tr("Bias x, y, z, rad/s"),
                              tr("Rotation x, y, z, °"),
                              tr("Drag c, 1/rad")};
    ui->table->setHorizontalHeaderLabels(headers);
    ui->table->horizontalHeaderItem(Start)->setToolTip(tr("Double-click to move the toss's start"));
    ui->table->horizontalHeaderItem(End)->setToolTip(tr("Double-click to move the toss's end"));
    QCPAxisRect *omegaRect = plot->axisRect(0);
    omegaRect->axis(QCPAxis::atLeft)->setLabel(tr("ω, rad/s"));
    fittedGraph[0]->setName(joint.dragFitted ? tr("fitted motion with air drag") : tr("fitted free motion"));
    residualRect->axis(QCPAxis::atLeft)->setLabel(tr("residual, rad/s"));
    residualRect->axis(QCPAxis::atBottom)->setLabel(tr("time in the recording, s"));
    for (int i = 0; i < 3; ++i) measuredGraph[i]->setName(QString::fromUtf8(kOmegaNames[i]));
    // The cells hold translated words and numbers in the locale's form, so they are written again
    // from the fit at hand; nothing is fitted anew.
    if (!path.isEmpty()) fillTable();
    plot->replot();
}

void TossesWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void TossesWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

// Replaces the recording and fits it before returning, hence the wait cursor. The order counts:
// the samples must be stored before the fit, and the fit done before the table is filled and a
// toss selected.
void TossesWindow::setRecording(const QString &file, const kvelta::GyroSeries &series, const QStringList &notes)
{
    path = file;
    samples = series;
    readerNotes = notes;
    // Windows chosen in an earlier recording do not apply here, so the drag box goes back to
    // finding them afresh.
    windowsChosen = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    joint = kvelta::fitTosses(samples, fitOptions());
    QApplication::restoreOverrideCursor();
    setWindowTitle(tr("Tosses: %1").arg(QFileInfo(path).fileName()));
    fillTable();
    selectToss(joint.tosses.empty() ? -1 : 0);
}

// Fits over the given windows instead of searching for them. Callers pass a copy of the windows,
// as joint, where they come from, is overwritten here.
void TossesWindow::refit(const std::vector<kvelta::Toss> &windows)
{
    const int was = selectedToss();
    // Stays set until the next recording, so that dragToggled keeps the user's windows.
    windowsChosen = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With no window left, an empty fit takes the place of the old one, which clears the table and
    // the plots.
    joint = windows.empty() ? kvelta::JointFit() : kvelta::fitTosses(samples, windows, fitOptions());
    QApplication::restoreOverrideCursor();
    fillTable();
    const int count = int(joint.tosses.size());
    // Keeps the selection within the new list: after dropping the last of three tosses, was is 2
    // and count 2, so toss 1 is selected. With the joint row selected, was is -1 and toss 0
    // follows.
    selectToss(count == 0 ? -1 : std::min(std::max(was, 0), count - 1));
}

// Read from the check box at the moment of each fit, so that all the ways to a fit agree on the
// drag.
kvelta::FitOptions TossesWindow::fitOptions() const
{
    kvelta::FitOptions options;
    options.fitDrag = ui->dragCheck->isChecked();
    return options;
}

// Fitted again: over the windows found afresh (as `kvelta --tosses --drag` does) unless the user
// has chosen them.
void TossesWindow::dragToggled()
{
    if (path.isEmpty()) return;
    if (windowsChosen) {
        std::vector<kvelta::Toss> windows;
        // Only the windows are carried over; the fitted values are computed again.
        for (const kvelta::TossFit &f : joint.tosses) windows.push_back(f.toss);
        refit(windows);
        return;
    }
    const int was = selectedToss();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    joint = kvelta::fitTosses(samples, fitOptions());
    QApplication::restoreOverrideCursor();
    fillTable();
    const int count = int(joint.tosses.size());
    selectToss(count == 0 ? -1 : std::min(std::max(was, 0), count - 1));
}

QTableWidgetItem *TossesWindow::cell(int row, int column) const
{
    return ui->table->item(row, column);
}

// Rebuilds the whole table, the labels and the buttons from joint and the samples. As it changes
// neither, calling it with the same fit also restores a cell after a refused entry.
void TossesWindow::fillTable()
{
    // Marks the cells as being written by the program: cellEdited returns at once while this is
    // set, and the table's signals are blocked besides.
    filling = true;
    const QSignalBlocker block(ui->table);
    QTableWidget *t = ui->table;
    const int count = int(joint.tosses.size());
    t->clearContents();
    t->setRowCount(1 + count);
    QStringList rows{tr("Joint fit")};
    for (int k = 0; k < count; ++k) rows << tr("Toss %1").arg(k + 1);
    t->setVerticalHeaderLabels(rows);
    auto put = [t](int row, int column, const QString &text, bool editable = false) {
        auto *item = new QTableWidgetItem(text);
        // A new item is editable by default, so the flags are set outright and editing is allowed
        // only where it is asked for.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable) flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        // The table owns the item from here on; the next clearContents deletes it.
        t->setItem(row, column, item);
    };
    auto moment = [](double value, double sigma, bool ill) {
        // Comes first: an ill-determined moment is not shown as a number, whatever its value and
        // sigma.
        if (ill) return tr("ill-determined");
        // The smallest moment is the unit the others are measured in: exact by definition.
        if (sigma == 0) return number(value, 5);
        return tr("%1 ± %2").arg(number(value, 5), number(sigma, 2));
    };
    // Fills the joint row with blank items first. A cell without an item would be open to typing,
    // and columns such as Flips have no joint value.
    for (int c = 0; c < Columns; ++c) put(0, c, QString());
    if (joint.ok) {
        for (int j = 0; j < 3; ++j)
            put(0, I1 + j, moment(joint.moments(j), joint.momentSigma(j), joint.illDetermined[j]));
        put(0, Rms, number(joint.rms, 3));
        put(0, Bias,
            QStringLiteral("%1, %2, %3")
                .arg(number(joint.bias(0), 2), number(joint.bias(1), 2), number(joint.bias(2), 2)));
        // The fit keeps the rotation in radians and the header promises degrees: 0.05 rad is shown
        // as 2.9.
        const double deg = 180 / M_PI;
        put(0, Rotation,
            QStringLiteral("%1, %2, %3")
                .arg(number(joint.rotation(0) * deg, 2), number(joint.rotation(1) * deg, 2),
                     number(joint.rotation(2) * deg, 2)));
        // The joint row shows the sum over the tosses, whose own counts stand in their rows.
        int clipped = 0;
        for (const kvelta::TossFit &f : joint.tosses) clipped += f.clipped;
        put(0, Clipped, QString::number(clipped));
        if (joint.dragFitted) put(0, Drag, tr("%1 ± %2").arg(number(joint.drag, 3), number(joint.dragSigma, 2)));
    } else {
        put(0, Start, path.isEmpty() ? QString() : tr("no toss found"));
    }
    for (int k = 0; k < count; ++k) {
        const kvelta::TossFit &f = joint.tosses[std::size_t(k)];
        const int r = k + 1;
        // Start and End are the only editable cells. They show milliseconds, in the locale's form
        // that cellEdited reads back.
        put(r, Start, QLocale().toString(f.toss.start, 'f', 3), true);
        put(r, End, QLocale().toString(f.toss.end, 'f', 3), true);
        put(r, Duration, QLocale().toString(f.toss.duration(), 'f', 3));
        put(r, MeanRate, number(f.toss.meanRate, 3));
        put(r, Flips, f.flips ? tr("yes") : tr("no"));
        for (int j = 0; j < 3; ++j) put(r, I1 + j, moment(f.moments(j), f.momentSigma(j), f.illDetermined[j]));
        for (int j = 0; j < 3; ++j) put(r, W0x + j, number(f.w0(j), 4));
        put(r, Rms, number(f.rms, 3));
        // Left blank for a toss without flips or without a period above zero, so that no 0 passes
        // for a result.
        put(r, PeriodMeasured, f.flips && f.periodMeasured > 0 ? number(f.periodMeasured, 3) : QString());
        put(r, PeriodFit, f.flips && f.periodFit > 0 ? number(f.periodFit, 3) : QString());
        put(r, Clipped, QString::number(f.clipped));
        put(r, Bias, QString());
        put(r, Rotation, QString());
        put(r, Drag, joint.dragFitted ? tr("%1 ± %2").arg(number(f.drag, 3), number(f.dragSigma, 2)) : QString());
    }
    // Without drag in the fit the column would be blank throughout.
    t->setColumnHidden(Drag, !joint.dragFitted);
    fittedGraph[0]->setName(joint.dragFitted ? tr("fitted motion with air drag") : tr("fitted free motion"));
    t->resizeColumnsToContents();

    QString head = QDir::toNativeSeparators(path);
    // The span needs a first and a last sample, so an empty recording gets a plain 0 instead of
    // reading front() and back().
    if (!path.isEmpty())
        head += QStringLiteral(" — ")
                + tr("%n toss(es) over %1 s, %2 samples", "", count)
                      .arg(samples.size() ? QLocale().toString(samples.t.back() - samples.t.front(), 'f', 1)
                                          : QStringLiteral("0"))
                      .arg(samples.size());
    ui->fileLabel->setText(head);
    ui->notes->setPlainText(readerNotes.join(QLatin1Char('\n')));
    ui->notes->setVisible(!readerNotes.isEmpty());
    // Using, saving and exporting all need a successful fit, and their handlers check joint.ok
    // again.
    ui->useButton->setEnabled(joint.ok);
    ui->presetButton->setEnabled(joint.ok);
    ui->exportButton->setEnabled(joint.ok);
    filling = false;
}

// The toss's index in joint.tosses: row 3 gives 2. The joint row gives -1, the same as no
// selection at all.
int TossesWindow::selectedToss() const
{
    const QList<QTableWidgetItem *> items = ui->table->selectedItems();
    if (items.isEmpty()) return -1;
    return items.first()->row() - 1;
}

// Selects with the table's signals blocked and then calls selectionChanged itself. It thus runs
// exactly once, even when the row was selected before and the table would report no change
// although the fit behind it is new. An index out of range selects the joint row.
void TossesWindow::selectToss(int toss)
{
    const QSignalBlocker block(ui->table);
    if (toss < 0 || toss >= int(joint.tosses.size())) {
        ui->table->clearSelection();
        ui->table->selectRow(0);
    } else {
        ui->table->selectRow(toss + 1);
    }
    selectionChanged();
}

void TossesWindow::selectionChanged()
{
    const int toss = selectedToss();
    // The joint row has nothing to drop.
    ui->dropButton->setEnabled(toss >= 0);
    showToss(toss);
    sendPath();
    emit tossSelected(toss);
}

// Acts only on edits of Start or End in a toss's row. It checks and reads the text here and leaves
// the fitting for later.
void TossesWindow::cellEdited(QTableWidgetItem *item)
{
    if (filling || !item) return;
    const int toss = item->row() - 1;
    if (toss < 0 || toss >= int(joint.tosses.size()) || (item->column() != Start && item->column() != End)) return;
    const kvelta::Toss &was = joint.tosses[std::size_t(toss)].toss;
    bool ok = false;
    // The user's locale is tried first, then the C locale, so where the decimal sign is a comma
    // 12,5 is read by the first; text it rejects gets a second try with a decimal point.
    double value = QLocale().toDouble(item->text().trimmed(), &ok);
    if (!ok) value = QLocale::c().toDouble(item->text().trimmed(), &ok);
    // One bound comes from the edit, the other from the present fit. Both are copied into the
    // queued call, because was refers into joint, which refit replaces.
    const double start = item->column() == Start ? value : was.start;
    const double end = item->column() == End ? value : was.end;
    // Fitted again once the edit has closed (the table's items are made anew); a bad entry
    // puts the cell back as it was.
    QMetaObject::invokeMethod(
        this,
        [this, ok, toss, start, end] {
            if (!ok || !setWindow(toss, start, end)) fillTable();
        },
        Qt::QueuedConnection);
}

// Moves a toss's window to the samples lying within start and end, both included, and fits again.
// It returns false with nothing changed for an unknown toss, an empty recording or a window that
// is too small.
bool TossesWindow::setWindow(int toss, double start, double end)
{
    // Written as !(start < end) so that a NaN bound is refused as well.
    if (toss < 0 || toss >= int(joint.tosses.size()) || samples.size() == 0 || !(start < end)) return false;
    // The searches need sample times in ascending order. With samples every 0.01 s, a start of
    // 2.004 moves to 2.01 and an end of 2.504 to 2.50, which makes 50 samples.
    const auto first = std::lower_bound(samples.t.begin(), samples.t.end(), start);
    const auto past = std::upper_bound(samples.t.begin(), samples.t.end(), end);
    // At least ten samples are required, which also ensures that the last index below does not
    // come before the first.
    if (past - first < 10) return false;
    std::vector<kvelta::Toss> windows;
    for (const kvelta::TossFit &f : joint.tosses) windows.push_back(f.toss);
    kvelta::Toss &w = windows[std::size_t(toss)];
    w.first = std::size_t(first - samples.t.begin());
    // last is the index of the final sample inside the window, while past points one beyond it.
    w.last = std::size_t(past - samples.t.begin()) - 1;
    // The times are taken from the samples, so the table shows the bounds in effect and not the
    // ones typed.
    w.start = samples.t[w.first];
    w.end = samples.t[w.last];
    refit(windows);
    return true;
}

// Removes the window only; the samples stay, and the remaining tosses are fitted together again.
// The button passes -1 when no toss is selected, which is refused here.
void TossesWindow::dropToss(int toss)
{
    if (toss < 0 || toss >= int(joint.tosses.size())) return;
    std::vector<kvelta::Toss> windows;
    for (const kvelta::TossFit &f : joint.tosses) windows.push_back(f.toss);
    windows.erase(windows.begin() + toss);
    refit(windows);
}

Eigen::Matrix3d TossesWindow::rotation() const
{
    // This matrix takes principal axes to the sensor's. Being a rotation, its transpose is its
    // inverse, which the methods below use for the way back.
    return kvelta::principalToSensor(joint.rotation);
}

// The fit's model: Euler's equations from the toss's ω₀ (turned back into the principal axes)
// with the toss's moments, here in closed form (with drag, integrated as the fit does), then
// turned into the sensor's axes, plus the bias.
std::vector<Eigen::Vector3d> TossesWindow::fittedOmega(int toss) const
{
    std::vector<Eigen::Vector3d> out;
    if (toss < 0 || toss >= int(joint.tosses.size())) return out;
    const kvelta::TossFit &f = joint.tosses[std::size_t(toss)];
    const Eigen::Matrix3d R = rotation();
    const Eigen::Vector3d w0 = R.transpose() * f.w0;
    const kvelta::ExactMotion motion(f.moments(0), f.moments(1), f.moments(2), w0, Eigen::Matrix3d::Identity());
    // Time counts from the toss's first sample, where ω₀ holds.
    const double t0 = samples.t[f.toss.first];
    double t = t0;
    Eigen::Vector3d w = w0;
    Eigen::Matrix3d turn;
    // One value per sample in the window, in the same order; showToss relies on this to pair the
    // model with the measurements.
    for (std::size_t i = f.toss.first; i <= f.toss.last && i < samples.size(); ++i) {
        if (joint.dragFitted) {
            // With drag, w is carried from sample to sample, so the samples must be taken in
            // order. The first step has zero length, as t starts at the first sample's time.
            kvelta::propagateOmega(f.moments, f.drag, w, t, samples.t[i]);
            t = samples.t[i];
        } else {
            // Evaluated from the toss's start for each sample, so no error builds up along the
            // way. turn is not read afterwards.
            motion.at(samples.t[i] - t0, w, turn);
        }
        out.push_back(R * w + joint.bias);
    }
    return out;
}

// Undoes the last step of the model for the measured samples: first the bias is taken off, then
// the axes are turned. The order matters, since the bias is given in the sensor's axes: a reading
// of 5.02 with a bias of 0.02 counts as 5.00 before turning.
std::vector<kvelta::Vector3> TossesWindow::principalOmega(int toss) const
{
    std::vector<kvelta::Vector3> out;
    if (toss < 0 || toss >= int(joint.tosses.size())) return out;
    const kvelta::Toss &w = joint.tosses[std::size_t(toss)].toss;
    const Eigen::Matrix3d Rt = rotation().transpose();
    for (std::size_t i = w.first; i <= w.last && i < samples.size(); ++i)
        out.push_back(Rt * (Eigen::Vector3d(samples.wx[i], samples.wy[i], samples.wz[i]) - joint.bias));
    return out;
}

// No bias is taken off here: the fit's ω₀ is already free of it, as fittedOmega adds the bias only
// after turning.
kvelta::Vector3 TossesWindow::principalW0(int toss) const
{
    if (toss < 0 || toss >= int(joint.tosses.size())) return kvelta::Vector3::Zero();
    return rotation().transpose() * joint.tosses[std::size_t(toss)].w0;
}

// Draws one toss, measured and fitted, with their difference below. For an index out of range,
// such as the joint row's -1, the plots are left empty.
void TossesWindow::showToss(int toss)
{
    for (int i = 0; i < 3; ++i) {
        measuredGraph[i]->data()->clear();
        fittedGraph[i]->data()->clear();
        residualGraph[i]->data()->clear();
    }
    QCPAxisRect *omegaRect = plot->axisRect(0);
    if (toss >= 0 && toss < int(joint.tosses.size())) {
        const kvelta::Toss &w = joint.tosses[std::size_t(toss)].toss;
        const std::vector<Eigen::Vector3d> model = fittedOmega(toss);
        // Taken from the default options, the same limit for the three axes: one saturated axis
        // leaves the whole sample out of the residuals.
        const double limit = kvelta::TossOptions().clipLimit;
        const std::vector<double> *measured[3] = {&samples.wx, &samples.wy, &samples.wz};
        // i runs through the recording and k through the model, which begins at the window's first
        // sample.
        for (std::size_t i = w.first, k = 0; k < model.size(); ++i, ++k) {
            const double t = samples.t[i];
            const bool clipped = std::abs(samples.wx[i]) >= limit || std::abs(samples.wy[i]) >= limit
                                 || std::abs(samples.wz[i]) >= limit;
            for (int c = 0; c < 3; ++c) {
                const double m = (*measured[c])[i];
                measuredGraph[c]->addData(t, m);
                fittedGraph[c]->addData(t, model[k][c]);
                // A saturated sample is not the body's ω: the fit leaves it out, and so does its residual.
                if (!clipped) residualGraph[c]->addData(t, m - model[k][c]);
            }
        }
        omegaRect->axis(QCPAxis::atBottom)->setRange(w.start, w.end);
        residualRect->axis(QCPAxis::atBottom)->setRange(w.start, w.end);
        bool found = false;
        QCPRange range = measuredGraph[0]->getValueRange(found);
        for (int c = 0; c < 3; ++c) {
            for (QCPGraph *g : {measuredGraph[c], fittedGraph[c]}) {
                const QCPRange r = g->getValueRange(found);
                // A graph without values reports found as false, and its range is then left out.
                if (found) range.expand(r);
            }
        }
        omegaRect->axis(QCPAxis::atLeft)->setRange(range.lower - 0.5, range.upper + 0.5);
        residualRect->axis(QCPAxis::atLeft)->rescale();
        QCPRange res = residualRect->axis(QCPAxis::atLeft)->range();
        // Makes the residual axis symmetric about zero: residuals from -0.03 to 0.05 give a half
        // of 0.05 and an axis of ±0.055. The floor of 0.01 keeps tiny residuals from being blown
        // up to full height.
        const double half = std::max({std::abs(res.lower), std::abs(res.upper), 0.01});
        residualRect->axis(QCPAxis::atLeft)->setRange(-1.1 * half, 1.1 * half);
    }
    plot->replot();
}

// Gives the portrait the measured path in principal axes, the axes the moments belong to. With no
// portrait to be had, or no toss, nothing is sent.
void TossesWindow::sendPath()
{
    PhasePortrait *shown = portrait ? portrait(false) : nullptr;
    const int toss = bodyToss();
    if (!shown || toss < 0) return;
    shown->showMeasuredPath(moments(), principalOmega(toss));
}

// The joint row stands for no toss, yet a body needs an ω₀, so the first toss then serves. -1 is
// left for a fit without tosses.
int TossesWindow::bodyToss() const
{
    if (joint.tosses.empty()) return -1;
    const int toss = selectedToss();
    return toss >= 0 ? toss : 0;
}

void TossesWindow::useThisBody()
{
    const int toss = bodyToss();
    if (!joint.ok || toss < 0) return;
    // Moments and ω₀ go out in the same principal axes; the ω₀ shown in the table is in the
    // sensor's axes and would not match them.
    emit useBody(moments(), principalW0(toss));
}

void TossesWindow::saveAsPreset()
{
    const int toss = bodyToss();
    if (!joint.ok || toss < 0) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Save as preset"), tr("Name of the preset:"), QLineEdit::Normal,
                                               QFileInfo(path).completeBaseName(), &ok)
                             .trimmed();
    // Cancelling, or a name of nothing but spaces, saves no preset.
    if (!ok || name.isEmpty()) return;
    emit savePreset(name, moments(), principalW0(toss));
}

void TossesWindow::exportData()
{
    if (!askSaveFileName || !joint.ok) return;
    QString chosen = askSaveFileName(tr("Export table"), startFolder, tr("CSV files (*.csv)"));
    if (chosen.isEmpty()) return;
    // The extension is settled before the question about replacing, so that it concerns the file
    // really written, which can differ from the name picked in the dialog.
    const QString target = kvelta::withExtension(chosen, QStringLiteral("csv"));
    if (!kvelta::mayReplace(this, chosen, target)) return;
    if (exportTable(target)) emit written(target);
}

bool TossesWindow::exportTable(const QString &filePath)
{
    // Converted before writing, because write counts bytes and the comparison below needs the size
    // in bytes, not in characters.
    const QByteArray text = (kvelta::tossCsvHeader() + QLatin1Char('\n') + kvelta::tossCsvRows(path, joint)).toUtf8();
    // A short write makes the callback return false, so it counts as a failure: the user is warned
    // and exportData does not emit written.
    const bool ok =
        kvelta::saveAtomically(filePath, [&text](QIODevice &out) { return out.write(text) == text.size(); });
    if (!ok) QMessageBox::warning(this, tr("Warning"), tr("Can't write to %1").arg(filePath));
    return ok;
}
