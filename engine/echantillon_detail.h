// Inside the processor sampling; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "echantillon.h"

namespace sorvane::moteur::detail {

// Short name and ticks from one /proc/<pid>/stat line; nothing for a malformed line.
std::optional<std::pair<std::string, long long>> _analyser_stat(std::string_view ligne);

// Every process of a procfs folder, ordered by identifier.
Instantane _echantillon_cpu(const std::string& dossier_proc);

}  // namespace sorvane::moteur::detail
