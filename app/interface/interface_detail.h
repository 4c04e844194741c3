#pragma once

// The widget helpers' own operations, seen only by their unit and its tests.

#include <QString>

namespace sorvane::detail {

// The emphasis marks of `contenu` as bold text in `couleur_accent`, the rest
// HTML-escaped.
QString _accentuer(const QString& contenu, const QString& couleur_accent);

}  // namespace sorvane::detail
