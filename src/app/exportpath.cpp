// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportpath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace kvelta {

QString withExtension(const QString &path, const QString &ext)
{
    if (path.right(ext.size()).toLower() != ext) return path + QLatin1Char('.') + ext;
    return path;
}

bool mayReplace(QWidget *parent, const QString &chosen, const QString &path)
{
    if (path == chosen || !QFileInfo::exists(path)) return true;
    // Said in the main window's words, which the catalogue has carried since the first exports.
    return QMessageBox::question(
               parent, QCoreApplication::translate("MainWindow", "Replace file"),
               QCoreApplication::translate("MainWindow", "%1 already exists.\nDo you want to replace it?").arg(path),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace kvelta
