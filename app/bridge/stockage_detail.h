#pragma once

// The storage unit's own operations, seen only by it and by its tests.

#include <QString>

namespace sorvane::detail {

// $XDG_DATA_HOME/Sorvane, or ~/.local/share/Sorvane (AppData/Local/Sorvane on
// Windows): the data folder, where the reports and the time of the last
// analysis are kept.
QString _dossier_donnees_app();

}  // namespace sorvane::detail
