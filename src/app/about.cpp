// SPDX-License-Identifier: GPL-3.0-or-later
#include "about.h"
#include "ui_about.h"

#include "kvelta_version.h"

about::about(QWidget *parent) : QDialog(parent), ui(new Ui_about)
{
    ui->setupUi(this);
    // The version number and the licence's identifier are the same in every language, so they
    // stay out of the catalogue.
    setWindowTitle(tr("version: ") + QLatin1String(KVELTA_VERSION ", ") + tr("licence: ")
                   + QLatin1String("GPL-3.0-or-later"));
}

about::~about()
{
    delete ui;
}
