// Rules R3 (restart), R4 (thermal throttling and speed cap) and R5 (abnormal
// shutdowns), which read the system's own records.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constats.h"
#include "journal_systeme.h"

namespace sorvane::moteur {

bool redemarrage_requis();
std::vector<Constat> juger_redemarrage(bool requis, double jours_uptime);
std::vector<Constat> regle_redemarrage(double jours_uptime);

// The speed cap in force against what the processor can do, kHz, as read.
struct Frequence {
  std::string plafond;   // scaling_max_freq
  std::string maximale;  // cpuinfo_max_freq
};
// `depuis_demarrage_jours`: the count is the processor's own since the start this many
// days ago, not the journal's over 14 days.
std::vector<Constat> juger_bridage(std::optional<int> nb_bridages,
                                   const std::optional<Frequence>& frequence,
                                   std::optional<double> depuis_demarrage_jours = std::nullopt);

// Every processor writes one throttling episode within microseconds, and the kernel
// repeats a processor's line at most every five minutes: lines closer than this to the
// first line of an episode belong to it.
inline constexpr long long FENETRE_EPISODE_US = 10'000'000;
// Episodes among the times (microseconds since 1970) from `depuis_us` on.
int compter_episodes(std::vector<long long> instants_us, long long depuis_us);

struct ResultatBridage {
  int nb_bridages = 0;  // thermal episodes over 14 days, 0 when nothing counted them
  bool journal_illisible = false;  // the journal gave no count over 14 days
  // Counted instead by the processor itself since the last start.
  bool depuis_demarrage = false;
  RaisonJournal raison = RaisonJournal::lisible;  // why the journal gave no count
  std::vector<Constat> constats;
};
// Throttling events the processor counted since the start: the most that any core's or
// package's counter shows (a package's count repeats on each of its processors);
// nothing where no processor keeps the counters (they are Intel's, on x86).
std::optional<long long> compteurs_bridage(const std::string& dossier_cpu);
ResultatBridage regle_bridage(const std::optional<ReleveJournal>& journal, Instant maintenant,
                              RaisonJournal raison = RaisonJournal::echec);

// Where a shutdown count that is not the journal's comes from, and since when.
struct PeriodeRegistre {
  std::optional<long long> depuis_s;  // nothing: the whole 30 days
};
// `registre`: counted from the login records rather than the journal.
std::vector<Constat> juger_arrets(int nb_plantages,
                                  const std::optional<PeriodeRegistre>& registre = std::nullopt);
// Starts whose last entry is at or after `limite_us`, the running one (the last)
// left out, that have no clean end among `propres`.
int compter_plantages(const std::vector<DemarrageJournal>& demarrages,
                      const std::set<std::string, std::less<>>& propres, double limite_us);

struct ResultatArrets {
  std::optional<int> nb_plantages;
  bool journal_illisible = false;  // nothing counted the shutdowns
  RaisonJournal raison = RaisonJournal::lisible;  // why the journal gave no count
  // Counted from the login records instead of the journal.
  std::optional<PeriodeRegistre> registre;
  std::vector<Constat> constats;
};
ResultatArrets regle_arrets(const std::optional<ReleveJournal>& journal, Instant maintenant,
                            RaisonJournal raison = RaisonJournal::echec);

}  // namespace sorvane::moteur
