// Inside rules R1 and R2; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string_view>

#include "regles_processus.h"

namespace sorvane::moteur::detail {

// Available and committed memory from /proc/meminfo, zram and disk swap use from
// /proc/swaps.
EtatMemoire _analyser_memoire(std::string_view meminfo, std::string_view swaps);

// The swap counters of a /proc/vmstat text; nothing without both.
std::optional<CompteursEchange> _analyser_vmstat(std::string_view vmstat);

}  // namespace sorvane::moteur::detail
