// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kvelta {

// Where the program's own data files (arrow.obj3, cylinder.obj, default.ini) are looked for.
// The working folder comes first, as it always has; an installed program then finds them in
// its data folder next to the executable's (<prefix>/share/kvelta for <prefix>/bin/kvelta), so a
// relocated or DESTDIR-staged install works as well as the prefix it was built for.

// The path to open for `name`: `name` itself when it is absolute or a file of that name is in
// `workDir`, else `dataDir`/`name` when that file exists, else `name` unchanged (so a missing
// file is reported under the name the user knows).
QString findDataFile(const QString &name, const QString &workDir, const QString &dataDir);

// The installed data folder of this program: the executable's folder followed by the relative
// path from the install's bin/ to its share/kvelta/. Needs the application object.
QString installedDataDir();

// findDataFile() with the current working folder and installedDataDir().
QString findDataFile(const QString &name);

} // namespace kvelta
