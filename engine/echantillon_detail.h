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
// Everything the snapshot keeps of one line (its pid aside).
std::optional<TempsProcessus> _analyser_stat_complet(std::string_view ligne);

// Whether a stat line's flags (field 9) mark a kernel thread (PF_KTHREAD).
inline constexpr long long DRAPEAU_FIL_NOYAU = 0x00200000;

// Percent of one processor that `ticks` are over the wait.
double pct_de_ticks(long long ticks, double secondes_ecoulees, long clk_tck);

// The aggregate "cpu" line at the head of /proc/stat; nothing for any other text.
std::optional<TempsMachine> _analyser_stat_machine(std::string_view proc_stat);
// The head of a /proc/stat file: the aggregate line comes first, before the long
// interrupt lines.
std::optional<TempsMachine> _lire_stat_machine(const std::string& chemin);

// Every process of a procfs folder, ordered by identifier.
Instantane _echantillon_cpu(const std::string& dossier_proc);

}  // namespace sorvane::moteur::detail
