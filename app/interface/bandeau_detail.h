#pragma once

// The banner unit's own operations, seen only by it and by its tests.

#include "bridge/rapport.h"

#include <QString>

#include <vector>

namespace sorvane::detail {

// A tile's state: its most telling line, "SANS OBJET" lines set aside.
QString _pire_etat(const std::vector<Controle>& lignes);

}  // namespace sorvane::detail
