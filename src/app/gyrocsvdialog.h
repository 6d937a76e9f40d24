// SPDX-License-Identifier: GPL-3.0-or-later
// The columns of a CSV that is not phyphox's: which hold the time and the three angular
// velocities, in which units, split by which separator. Shown with what guessGyroCsvLayout made
// of the file's first lines, and a preview of its first rows as the choice splits them.
#pragma once

#include <QByteArray>
#include <QDialog>

#include "gyrorecording.h"

class Ui_GyroCsvDialog;

class GyroCsvDialog : public QDialog
{
    Q_OBJECT

public:
    // head: the file's first lines (a few kilobytes are plenty).
    explicit GyroCsvDialog(const QByteArray &head, QWidget *parent = nullptr);
    ~GyroCsvDialog() override;

    // The choice as a layout for readGyroCsv, and the other way round.
    void setCsvLayout(const kvelta::GyroCsvLayout &layout);
    kvelta::GyroCsvLayout csvLayout() const;

    static const int kPreviewRows = 8;

protected:
    void changeEvent(QEvent *event) override;

private:
    void splitChanged();
    void fillColumns(int time, int x, int y, int z);
    void updatePreview();
    void retranslate();

    Ui_GyroCsvDialog *ui;
    QByteArray text;
    QStringList columns;
};
