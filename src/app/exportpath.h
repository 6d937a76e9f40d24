// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for the names of exported files: a name typed without the extension gets it, and
// when the name with the added extension is taken, the user is asked before it is replaced (the
// file dialog asked only about the name as typed).
#pragma once

#include <QString>

class QWidget;

namespace kvelta {

// path with "." + ext appended unless it already ends in ext, in any case.
QString withExtension(const QString &path, const QString &ext);

// False when path is not the name chosen, a file of that name exists and the user keeps it.
bool mayReplace(QWidget *parent, const QString &chosen, const QString &path);

} // namespace kvelta
