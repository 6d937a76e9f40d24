// SPDX-License-Identifier: GPL-3.0-or-later
#include "localisation.h"

#include <QTranslator>

namespace kvelta {

bool loadCatalogues(const QString &localeName, QTranslator &program, QTranslator &toolkit)
{
    if (localeName != QLatin1String("ru_RU")) return false;
    // A catalogue that fails to load leaves its translator empty: that part stays in English.
    const bool a = program.load(QStringLiteral(":/translations/kvelta_ru_RU"));
    const bool b = toolkit.load(QStringLiteral(":/translations/qtstandard_ru"));
    return a && b;
}

} // namespace kvelta
