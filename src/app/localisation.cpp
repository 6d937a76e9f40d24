// SPDX-License-Identifier: GPL-3.0-or-later
#include "localisation.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace kvelta {

bool loadCatalogues(const QString &localeName, QTranslator &program, QTranslator &toolkit)
{
    if (localeName != QLatin1String("ru_RU")) return false;
    // A catalogue that fails to load leaves its translator empty: that part stays in English.
    const bool a = program.load(QStringLiteral(":/translations/kvelta_ru_RU"));
    // Loaded into its own variable, not inside the &&, which would skip this catalogue whenever
    // the first one failed.
    const bool b = toolkit.load(QStringLiteral(":/translations/qtstandard_ru"));
    return a && b;
}

bool loadToolkitCatalogue(const QString &localeName, QTranslator &qtbase)
{
    if (localeName != QLatin1String("ru_RU")) return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    // load() tries the name with .qm appended, so the suffix is left out.
    return qtbase.load(QStringLiteral("qtbase_ru"), dir);
}

bool loadPluralForms(const QString &localeName, QTranslator &plurals)
{
    // The reverse of the test in loadCatalogues: ru_UA passes here and gets English plurals to
    // match its English interface. Under ru_RU, false means nothing was tried.
    if (localeName == QLatin1String("ru_RU")) return false;
    return plurals.load(QStringLiteral(":/translations/kvelta_en"));
}

} // namespace kvelta
