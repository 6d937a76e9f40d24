// SPDX-License-Identifier: GPL-3.0-or-later
// The about window: program name, version and licence, the keys of the 3D view, and Euler's equations.
#ifndef ABOUT_H
#define ABOUT_H

#include <QDialog>

class Ui_about;

class about : public QDialog
{
    Q_OBJECT

public:
    about(QWidget *parent = 0);
    ~about();

private:
    Ui_about *ui;
};

#endif // ABOUT_H
