// Inside the processor sampling; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The stat files of one snapshot left open for the next, by increasing process
// identifier: read again from their start, they spare the second snapshot the
// lookup of every path, and a number reused meanwhile reads as the process it
// was, ended. Closed with the record.
struct FichiersStat {
  std::vector<std::pair<int, int>> ouverts;  // (pid, descriptor)
  FichiersStat() = default;
  FichiersStat(const FichiersStat&) = delete;
  FichiersStat& operator=(const FichiersStat&) = delete;
  ~FichiersStat();
};

struct OptionsInstantane {
  FichiersStat* garder = nullptr;        // keeps this snapshot's files open, as many as allowed
  const FichiersStat* relire = nullptr;  // the files an earlier snapshot kept
  bool details = false;                  // the owners and program links too
};

// Every process of a procfs folder, ordered by identifier.
Instantane _echantillon_cpu(const std::string& dossier_proc, const OptionsInstantane& options = {});

// How many stat files a snapshot may keep open: the descriptors this process
// may hold, less a reserve for everything else.
std::size_t _fichiers_gardables();

}  // namespace sorvane::moteur::detail
