// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef KVELTA_DATA_RELDIR
#define KVELTA_DATA_RELDIR "../share/kvelta"
#endif

namespace kvelta {

QString findDataFile(const QString &name, const QString &workDir, const QString &dataDir)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
    if (QFileInfo(QDir(workDir), name).isFile()) return name;
    if (!dataDir.isEmpty()) {
        const QFileInfo installed(QDir(dataDir), name);
        if (installed.isFile()) return QDir::cleanPath(installed.absoluteFilePath());
    }
    return name;
}

QString installedDataDir()
{
    // applicationDirPath() follows symbolic links to the real executable, so a link in
    // ~/bin to an install elsewhere still finds that install's data.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QLatin1String(KVELTA_DATA_RELDIR));
}

QString findDataFile(const QString &name)
{
    return findDataFile(name, QDir::currentPath(), installedDataDir());
}

} // namespace kvelta
