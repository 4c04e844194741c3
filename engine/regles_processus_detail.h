// Inside rules R1 and R2; for their own unit and the tests only.
#pragma once

#include <string_view>

#include "regles_processus.h"

namespace sorvane::moteur::detail {

// Available and committed memory from /proc/meminfo, zram use from /proc/swaps.
EtatMemoire _analyser_memoire(std::string_view meminfo, std::string_view swaps);

}  // namespace sorvane::moteur::detail
