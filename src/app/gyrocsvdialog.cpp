// SPDX-License-Identifier: GPL-3.0-or-later
#include "gyrocsvdialog.h"

#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

#include "ui_gyrocsvdialog.h"

namespace {

// Lets the user say how a gyroscope CSV is to be read, with its first rows shown as they would be
// split. The constructor sets the boxes from a guessed layout. A new separator or header choice
// then rebuilds the column lists through fillColumns(), which ends in updatePreview(); a new
// column pick goes straight there. updatePreview() also decides whether OK is enabled, and
// csvLayout() reads the choice back from the widgets. The order of these separators is that of the
// box's entries, which retranslate() names by index, so both must change together.
const char kSeparators[] = {',', ';', '\t', ' '};

QStringList splitFields(const QByteArray &line, char separator)
{
    QStringList out;
    for (const QByteArray &raw : line.split(separator)) {
        QString f = QString::fromUtf8(raw).trimmed();
        // The length check keeps a lone quote, which both starts and ends the field, from being
        // stripped. Inside the outer quotes a doubled quote stands for one: "a ""b""" becomes a
        // "b".
        if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
            f = f.mid(1, f.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        out << f;
    }
    return out;
}

// The whole lines of the head: the piece after its last line break may be cut short (the
// caller ends a head that holds the whole file with a line break).
QList<QByteArray> firstLines(const QByteArray &text, int count)
{
    QList<QByteArray> pieces = text.split('\n');
    // split() returns at least one piece even for empty text, so there is one to remove. Text that
    // ends in a line break only loses an empty piece.
    pieces.removeLast();
    QList<QByteArray> lines;
    for (const QByteArray &l : pieces) {
        // Trimming also removes the carriage return of Windows line ends. Blank lines don't count
        // towards the number asked for.
        const QByteArray t = l.trimmed();
        if (t.isEmpty()) continue;
        lines << t;
        if (lines.size() >= count) break;
    }
    return lines;
}

} // namespace

// The order matters: the entries are added without text because retranslate() names them by index,
// and the guessed layout needs them in place. The signals are connected last, so that this filling
// doesn't set off the slots.
GyroCsvDialog::GyroCsvDialog(const QByteArray &head, QWidget *parent)
    : QDialog(parent), ui(new Ui_GyroCsvDialog), text(head)
{
    ui->setupUi(this);
    for (int i = 0; i < 4; ++i) ui->separator->addItem(QString(), QVariant(int(kSeparators[i])));
    // The data of the unit entries are the factors to seconds and rad/s that csvLayout() hands on:
    // 250 ms times 0.001 is 0.25 s.
    ui->timeUnit->addItem(QString(), 1.0);
    ui->timeUnit->addItem(QString(), 0.001);
    ui->rateUnit->addItem(QString(), 1.0);
    ui->rateUnit->addItem(QString(), M_PI / 180);
    retranslate();
    setCsvLayout(kvelta::guessGyroCsvLayout(head));
    connect(ui->separator, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GyroCsvDialog::splitChanged);
    connect(ui->header, &QCheckBox::toggled, this, &GyroCsvDialog::splitChanged);
    connect(ui->decimalComma, &QCheckBox::toggled, this, &GyroCsvDialog::updatePreview);
    for (QComboBox *box : {ui->timeColumn, ui->xColumn, ui->yColumn, ui->zColumn})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GyroCsvDialog::updatePreview);
    resize(620, 480);
}

GyroCsvDialog::~GyroCsvDialog()
{
    delete ui;
}

// Changing an entry's text keeps its data and the current choice. The preview is redone because
// the problem text is translated when it is set.
void GyroCsvDialog::retranslate()
{
    ui->retranslateUi(this);
    ui->separator->setItemText(0, tr("Comma"));
    ui->separator->setItemText(1, tr("Semicolon"));
    ui->separator->setItemText(2, tr("Tab"));
    ui->separator->setItemText(3, tr("Space"));
    ui->timeUnit->setItemText(0, tr("seconds"));
    ui->timeUnit->setItemText(1, tr("milliseconds"));
    ui->rateUnit->setItemText(0, tr("rad/s"));
    ui->rateUnit->setItemText(1, tr("degrees/s"));
    updatePreview();
}

void GyroCsvDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void GyroCsvDialog::setCsvLayout(const kvelta::GyroCsvLayout &layout)
{
    // Without the blockers each of these changes would rebuild the columns from a half-set layout;
    // fillColumns() does it once at the end, when separator and header are both in place.
    const QSignalBlocker b1(ui->separator), b2(ui->header), b3(ui->decimalComma);
    for (int i = 0; i < 4; ++i)
        if (kSeparators[i] == layout.separator) ui->separator->setCurrentIndex(i);
    ui->header->setChecked(layout.header);
    ui->decimalComma->setChecked(layout.decimalComma);
    // Compared with a threshold, not for equality: 0.001 picks milliseconds and π/180, about
    // 0.017, degrees.
    ui->timeUnit->setCurrentIndex(layout.timeScale < 0.5 ? 1 : 0);
    ui->rateUnit->setCurrentIndex(layout.rateScale < 0.5 ? 1 : 0);
    fillColumns(layout.time, layout.x, layout.y, layout.z);
}

// A column not picked is -1 here. While OK is enabled, the four are different and within columns,
// which is as fillColumns() last left it.
kvelta::GyroCsvLayout GyroCsvDialog::csvLayout() const
{
    kvelta::GyroCsvLayout l;
    l.separator = char(ui->separator->currentData().toInt());
    l.decimalComma = ui->decimalComma->isChecked();
    l.header = ui->header->isChecked();
    l.columns = columns;
    l.time = ui->timeColumn->currentIndex();
    l.x = ui->xColumn->currentIndex();
    l.y = ui->yColumn->currentIndex();
    l.z = ui->zColumn->currentIndex();
    l.timeScale = ui->timeUnit->currentData().toDouble();
    l.rateScale = ui->rateUnit->currentData().toDouble();
    return l;
}

// A new separator or header choice splits the lines anew; the picked columns stay where they were.
void GyroCsvDialog::splitChanged()
{
    fillColumns(ui->timeColumn->currentIndex(), ui->xColumn->currentIndex(), ui->yColumn->currentIndex(),
                ui->zColumn->currentIndex());
}

void GyroCsvDialog::fillColumns(int time, int x, int y, int z)
{
    const char separator = char(ui->separator->currentData().toInt());
    // The first line alone sets the number of columns, whether it is a header or data.
    const QList<QByteArray> lines = firstLines(text, 1);
    const QStringList first = lines.isEmpty() ? QStringList() : splitFields(lines.first(), separator);
    columns.clear();
    for (int i = 0; i < first.size(); ++i) columns << (ui->header->isChecked() ? first.at(i) : QString::number(i + 1));
    QComboBox *boxes[4] = {ui->timeColumn, ui->xColumn, ui->yColumn, ui->zColumn};
    const int picked[4] = {time, x, y, z};
    for (int k = 0; k < 4; ++k) {
        // Clearing and refilling would otherwise run updatePreview() for each box while the others
        // still show the old columns.
        const QSignalBlocker block(boxes[k]);
        boxes[k]->clear();
        for (int i = 0; i < columns.size(); ++i)
            boxes[k]->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(columns.at(i)));
        // A pick beyond the new columns becomes no pick: column index 3 is lost when a new
        // separator leaves one column, and updatePreview() then asks for it.
        boxes[k]->setCurrentIndex(picked[k] < columns.size() ? picked[k] : -1);
    }
    updatePreview();
}

void GyroCsvDialog::updatePreview()
{
    const char separator = char(ui->separator->currentData().toInt());
    // One line more than the preview rows, to make up for a header removed below.
    QList<QByteArray> lines = firstLines(text, kPreviewRows + 1);
    if (ui->header->isChecked() && !lines.isEmpty()) lines.removeFirst();
    QTableWidget *t = ui->preview;
    // clear() also drops the header labels, so they are set again, after the column count they
    // depend on.
    t->clear();
    t->setColumnCount(columns.size());
    t->setRowCount(lines.size());
    t->setHorizontalHeaderLabels(columns);
    const int picked[4] = {ui->timeColumn->currentIndex(), ui->xColumn->currentIndex(), ui->yColumn->currentIndex(),
                           ui->zColumn->currentIndex()};
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList fields = splitFields(lines.at(r), separator);
        // Fields beyond the first line's columns are cut off, and a shorter line leaves its last
        // cells empty.
        for (int c = 0; c < fields.size() && c < columns.size(); ++c) {
            auto *item = new QTableWidgetItem(fields.at(c));
            // The columns read are the ones that stand out.
            for (int p : picked)
                if (p == c) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                }
            t->setItem(r, c, item);
        }
    }
    t->resizeColumnsToContents();

    QString problem;
    bool distinct = true;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) distinct = distinct && picked[i] != picked[j];
    // Tested before the duplicates, because two boxes without a pick are both -1 and would count
    // as the same column.
    if (picked[0] < 0 || picked[1] < 0 || picked[2] < 0 || picked[3] < 0)
        problem = tr("Pick a column for the time and for each component of ω.");
    else if (!distinct)
        problem = tr("The time and the three components must be four different columns.");
    ui->problem->setText(problem);
    if (QPushButton *ok = ui->buttons->button(QDialogButtonBox::Ok)) ok->setEnabled(problem.isEmpty());
}
