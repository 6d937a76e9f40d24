// SPDX-License-Identifier: GPL-3.0-or-later
// The preset table, the settings file and the preset selector of the main window.
#include "mainwindow.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTextStream>
#include <QVariant>

#include "atomicsave.h"
#include "glwidget.h"
#include "settingsfile.h"
#include "ui_mainwindow.h"

using kvelta::kMaxPresets;

namespace {

// Selector property: the index of the preset last loaded into the panel from it.
const char kShownPreset[] = "kveltaShownPreset";

// Each numeric preset field once: its spin box and its member of a Preset. The order is the order
// in which the fields always move between panel and store: every box fires its change handler as
// it is set, so loading a preset acts like typing the values in this order. iterPerFrame is the
// one integer; it reaches its box as a double and comes back truncated toward zero.
struct PresetField {
    QDoubleSpinBox *Ui_MainWindowClass::*box;
    double kvelta::Preset::*value; // a double field,
    int kvelta::Preset::*intValue; // or the integer one
};

const PresetField kPresetFields[] = {
    {&Ui_MainWindowClass::Ix, &kvelta::Preset::ix, nullptr},
    {&Ui_MainWindowClass::Iy, &kvelta::Preset::iy, nullptr},
    {&Ui_MainWindowClass::Iz, &kvelta::Preset::iz, nullptr},
    {&Ui_MainWindowClass::WX, &kvelta::Preset::wx, nullptr},
    {&Ui_MainWindowClass::WY, &kvelta::Preset::wy, nullptr},
    {&Ui_MainWindowClass::WZ, &kvelta::Preset::wz, nullptr},
    {&Ui_MainWindowClass::speed, &kvelta::Preset::speed, nullptr},
    {&Ui_MainWindowClass::iterPerFrame, nullptr, &kvelta::Preset::iterPerFrame},
};

double presetValue(const kvelta::Preset &p, const PresetField &f)
{
    return f.value ? p.*f.value : double(p.*f.intValue);
}

void setPresetValue(kvelta::Preset &p, const PresetField &f, double v)
{
    if (f.value)
        p.*f.value = v;
    else
        p.*f.intValue = int(v);
}

} // namespace

void MainWindow::emptyTable()
{
    presetStore.clear();
}

// Appends a preset to the store; refuses when it is full.
bool MainWindow::appendSlot(const kvelta::Preset &preset)
{
    return presetStore.append(preset);
}

bool MainWindow::appendSlot(const QString &name)
{
    kvelta::Preset blank;
    blank.name = name;
    return appendSlot(blank);
}

QString MainWindow::tableFullMessage() const
{
    return tr("The preset table is full (%1 presets). Delete a preset before adding another.").arg(kMaxPresets);
}

int MainWindow::findPreset(const QString &name) const
{
    // When several presets share a name, the last one counts.
    return presetStore.find(name);
}

void MainWindow::loadSlotIntoPanel(int i)
{
    // Each box rounds and clamps to its range and fires its handler only on a real change.
    const kvelta::Preset preset = presetStore[i];
    for (const PresetField &f : kPresetFields) (ui->*f.box)->setValue(presetValue(preset, f));
}

void MainWindow::storePanelIntoSlot(int i)
{
    for (const PresetField &f : kPresetFields) setPresetValue(presetStore[i], f, (ui->*f.box)->value());
}

void MainWindow::fillSelector()
{
    ui->Settings->insertItems(ui->Settings->count(), settingsNames);
}

// ---- the file ------------------------------------------------------------------

namespace {

// A presets file is a few hundred short lines. Anything far larger, or holding NUL bytes (which
// no text in the file's encodings has, unless it is UTF-16 or UTF-32 with a byte-order mark), is
// something else picked by mistake: reading it would only cost the user their presets.
constexpr qint64 kMaxSettingsFileBytes = 16 * 1024 * 1024;

// False only for what is clearly not a presets file; a file that cannot be opened is left to the
// reader, which reports it as such. Reads in blocks and stops early, so that a large file, a
// binary or a device such as /dev/zero costs little.
bool mayBeSettingsFile(const QString &path)
{
    // A device or a named pipe is refused before it is opened: opening a pipe waits for a writer.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && !info.isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;
    qint64 total = 0;
    bool wide = false;
    QByteArray block;
    while (!(block = file.read(64 * 1024)).isEmpty()) {
        if (total == 0)
            wide = block.startsWith("\xff\xfe") || block.startsWith("\xfe\xff")
                   || block.startsWith(QByteArray("\0\0\xfe\xff", 4));
        total += block.size();
        if (total > kMaxSettingsFileBytes || (!wide && block.contains('\0'))) return false;
    }
    return true;
}

bool readSettingsFile(const QString &path, kvelta::SettingsContent &content)
{
    // Only a regular file: a pipe would block the opening, a device the reading, for good.
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    content = kvelta::readSettings(in);
    return true;
}

} // namespace

void MainWindow::ReadSettings(QString path)
{
    kvelta::SettingsContent content;
    if (!readSettingsFile(path, content)) {
        warn(tr("Can't open ") + path);
        return;
    }
    applySettings(content);
}

// Appends the presets read from a file (as many as the table holds) and takes its display settings.
void MainWindow::applySettings(const kvelta::SettingsContent &content)
{
    presetStore.appendAll(content.presets);
    backgroundColor = content.color;
    lineWidth = content.lineWidth;
    motionMethod = kvelta::motionMethodFromName(content.motion.toUtf8().constData());
    exactMotion = motionMethod == kvelta::MotionMethod::Exact;
    // Taken as the file says, without reloading the body shown now.
    const QSignalBlocker quiet(actionMomentsFromShape);
    actionMomentsFromShape->setChecked(content.momentsFromShape);
}

void MainWindow::SaveSettings()
{
    saveSettingsFile();
}

bool MainWindow::saveSettingsFile()
{
    if (!settingsDir.exists(QStringLiteral(".kvelta"))) settingsDir.mkpath(QStringLiteral(".kvelta"));
    if (settingsFile != userSettingsFile) settingsFile = userSettingsFile;

    // The new file replaces the old one only once it is completely written: a full disk or a
    // crash during the save leaves the previous presets whole. A file the user made read-only
    // is left alone; its mode is asked as well as the access check, which lets root write
    // anything.
    const QFileInfo existing(settingsFile);
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const bool readOnly = existing.exists() && (!existing.isWritable() || !(existing.permissions() & anyWrite));
    const bool ok = !readOnly && kvelta::saveAtomically(settingsFile, [&](QIODevice &file) {
        QTextStream out(&file);
        kvelta::writeSettings(out, glWidget->backgroundColor, lineWidth, presetStore.presets(), exactMotion,
                              actionMomentsFromShape->isChecked(), kvelta::motionMethodName(motionMethod));
        out.flush();
        return out.status() == QTextStream::Ok;
    });
    if (!ok)
        warn(tr("Can't write settings to ") + settingsFile);
    else
        emit settingsSaved(settingsFile);
    return ok;
}

// ---- the selector ----------------------------------------------------------------

void MainWindow::on_Settings_currentIndexChanged(int index)
{
    if (index < 0) return;
    if (index <= lastSetting) {
        // Long names show their beginning in the narrow selector.
        if (QLineEdit *edit = ui->Settings->lineEdit()) edit->setCursorPosition(0);
        loadSlotIntoPanel(index);
        // Remembered so that a refused append can go back to the entry the panel came from.
        ui->Settings->setProperty(kShownPreset, index);
        const QString body = presetStore[index].body;
        if (!body.isEmpty()) loadPresetBody(body);
        return;
    }
    // The selector appended a name typed by the user: it becomes a preset with the panel's values.
    const QString name = ui->Settings->currentText();
    const bool storable = kvelta::isStorablePresetName(name);
    if (!storable || !appendSlot(name)) {
        // Take the entry out again and show the preset that was shown before, so that the
        // selector and the panel still agree (a "+" then must not hit another preset). The
        // typed name stays in the field, as after a refused "+".
        {
            const QSignalBlocker block(ui->Settings);
            ui->Settings->removeItem(index);
            const QVariant shown = ui->Settings->property(kShownPreset);
            ui->Settings->setCurrentIndex(shown.isValid() && shown.toInt() <= lastSetting ? shown.toInt() : -1);
            ui->Settings->setEditText(name);
        }
        warn(storable ? tableFullMessage() : badNameMessage());
        return;
    }
    storePanelIntoSlot(lastSetting);
    SaveSettings();
}

QString MainWindow::badNameMessage() const
{
    return tr("A preset name may not be empty, begin or end with a blank, or contain [ ] # = or a line break.");
}

void MainWindow::on_save_clicked()
{
    const QString name = ui->Settings->currentText();
    const int i = findPreset(name);
    if (i >= 0) {
        storePanelIntoSlot(i);
    } else {
        // A new name must read back from the file as it is; a listed one already does.
        if (!kvelta::isStorablePresetName(name)) {
            warn(badNameMessage());
            return;
        }
        if (!appendSlot(name)) {
            warn(tableFullMessage());
            return;
        }
        storePanelIntoSlot(lastSetting);
        ui->Settings->addItem(name);
    }
    SaveSettings();
}

void MainWindow::on_delete_2_clicked()
{
    const int current = ui->Settings->currentIndex();
    const QString name = ui->Settings->currentText();
    if (lastSetting < 0) return;
    const int i = findPreset(name);
    if (i < 0) return;

    // The store is what the window shows and the file gets: the preset leaves the store, the
    // file is written once from it, and nothing is read back.
    const kvelta::Preset gone = presetStore.takeAt(i);
    if (!saveSettingsFile()) {
        // Nothing was written, so the preset is not gone.
        presetStore.insert(i, gone);
        return;
    }
    // Presets without a name are not written; the list now is the file's.
    for (int k = presetStore.size() - 1; k >= 0; --k)
        if (presetStore[k].name.isEmpty()) presetStore.takeAt(k);
    ui->Settings->clear();
    fillSelector();
    if (current > 0) ui->Settings->setCurrentIndex(current - 1);
}

// A preset the user picks that names no body keeps the body shown, whose shape does not say the
// preset's moments: with the moments from the shape on, the status bar says so. Only on the
// user's choice, not when the window itself shows a preset (at start, after an import).
void MainWindow::notePresetWithoutBody(int index)
{
    if (index < 0 || index >= presetStore.size() || !presetStore[index].body.isEmpty()) return;
    if (!actionMomentsFromShape->isChecked()) return;
    messageLabel->setText(QLatin1String("<small>")
                          + tr("Preset “%1” names no body: its moments are the typed ones, not those of the body's "
                               "shape")
                                .arg(presetStore[index].name)
                                .toHtmlEscaped()
                          + QLatin1String("</small>"));
}

void MainWindow::on_actionLoad_settings_file_triggered()
{
    const QString path = askOpenFile(QStringLiteral("settings"), tr("Open settings file"), QDir::currentPath(),
                                     tr("Settings *.ini (*.ini);;All files (*.*)"));
    if (path.isEmpty()) return;
    if (!mayBeSettingsFile(path)) {
        warn(tr("Not a settings file: ") + path);
        return;
    }

    // Read first: a file that cannot be read must not cost the user the presets they have.
    kvelta::SettingsContent content;
    if (!readSettingsFile(path, content)) {
        warn(tr("Can't open ") + path);
        return;
    }
    // Text without a preset section or a key of the format is something else picked by mistake.
    if (!content.recognised) {
        warn(tr("Not a settings file: ") + path);
        return;
    }
    // The user's own presets are gone afterwards, in the window and in the per-user file.
    if (lastSetting >= 0) {
        QMessageBox box(QMessageBox::Question, tr("Replace presets"),
                        tr("Replace %1 with %2 in %3?")
                            .arg(tr("the %n preset(s)", "replaced", lastSetting + 1),
                                 tr("the %n preset(s)", "imported", int(content.presets.size())), path),
                        QMessageBox::Yes | QMessageBox::Cancel, this);
        box.button(QMessageBox::Yes)->setText(tr("Replace"));
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Yes) return;
    }
    emptyTable();
    ui->Settings->clear();
    applySettings(content);
    fillSelector();

    applyAppearance();
    glWidget->updateGL();

    messageLabel->setText(QLatin1String("<small>") + tr("settings ") + path + tr(" loaded", "settings")
                          + QLatin1String("</small>"));
    SaveSettings();
}
