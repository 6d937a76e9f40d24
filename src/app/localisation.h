// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the interface language at start-up.
#pragma once

#include <QString>

class QTranslator;

namespace kvelta {

// Loads the Russian catalogues into the two translators when the locale name is exactly
// "ru_RU"; any other name (ru_UA included) leaves both empty, so the interface stays English.
// Returns whether the catalogues were loaded.
bool loadCatalogues(const QString &localeName, QTranslator &program, QTranslator &toolkit);

} // namespace kvelta
