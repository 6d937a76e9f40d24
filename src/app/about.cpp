// SPDX-License-Identifier: GPL-3.0-or-later
#include "about.h"
#include "ui_about.h"

#include "kvelta_version.h"

about::about(QWidget *parent) : QDialog(parent), ui(new Ui_about)
{
    ui->setupUi(this);
    // The version number is the same in every language, so it stays out of the catalogue.
    setWindowTitle(tr("version: ") + QLatin1String(KVELTA_VERSION));
}

about::~about()
{
    delete ui;
}
