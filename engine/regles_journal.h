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
std::vector<Constat> juger_bridage(std::optional<int> nb_bridages,
                                   const std::optional<Frequence>& frequence);

// Every processor writes one throttling episode within microseconds, and the kernel
// repeats a processor's line at most every five minutes: lines closer than this to the
// first line of an episode belong to it.
inline constexpr long long FENETRE_EPISODE_US = 10'000'000;
// Episodes among the times (microseconds since 1970) from `depuis_us` on.
int compter_episodes(std::vector<long long> instants_us, long long depuis_us);

struct ResultatBridage {
  int nb_bridages = 0;  // thermal episodes over 14 days, 0 when the journal is unreadable
  bool journal_illisible = false;
  std::vector<Constat> constats;
};
ResultatBridage regle_bridage(const std::optional<ReleveJournal>& journal, Instant maintenant);

std::vector<Constat> juger_arrets(int nb_plantages);
// Starts whose last entry is at or after `limite_us`, the running one (the last)
// left out, that have no clean end among `propres`.
int compter_plantages(const std::vector<DemarrageJournal>& demarrages,
                      const std::set<std::string, std::less<>>& propres, double limite_us);

struct ResultatArrets {
  std::optional<int> nb_plantages;
  bool journal_illisible = false;
  std::vector<Constat> constats;
};
ResultatArrets regle_arrets(const std::optional<ReleveJournal>& journal, Instant maintenant);

}  // namespace sorvane::moteur
