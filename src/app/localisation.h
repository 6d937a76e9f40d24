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

// Under ru_RU, the toolkit's own Russian catalogue as the system installed it with Qt (on Debian
// qt6-translations-l10n or qttranslations5-l10n): the file dialogs' labels, columns and buttons,
// which the program's own small catalogue does not hold. False for other locales, or when the
// system has no such catalogue (the dialogs then stay partly English).
bool loadToolkitCatalogue(const QString &localeName, QTranslator &qtbase);

// In every other language than Russian, the program's English plural forms ("1 preset",
// "2 presets"): texts with a count are written once with %n and take their forms from here.
bool loadPluralForms(const QString &localeName, QTranslator &plurals);

} // namespace kvelta
