// Rules R3 (restart), R4 (thermal throttling) and R5 (abnormal shutdowns), which read
// the system's own records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constats.h"

namespace sorvane::moteur {

inline constexpr std::string_view MOTIF_THERMIQUE =
    "thermal.*throttl|throttl.*thermal|temperature above threshold";
inline constexpr std::string_view MOTIF_EXTINCTION_PROPRE =
    "Reached target (Power-Off|Reboot|Shutdown)|System is powering down|Started Reboot";

bool redemarrage_requis();
std::vector<Constat> juger_redemarrage(bool requis, double jours_uptime);
std::vector<Constat> regle_redemarrage(double jours_uptime);

struct Frequence {
  std::string courante;  // kHz, as read
  std::string maximale;
};
std::vector<Constat> juger_bridage(std::optional<int> nb_bridages,
                                   const std::optional<Frequence>& frequence);
struct ResultatBridage {
  int nb_bridages = 0;  // thermal events over 14 days, 0 when the journal is unreadable
  std::vector<Constat> constats;
};
ResultatBridage regle_bridage();

std::vector<Constat> juger_arrets(int nb_plantages);

struct ResultatArrets {
  std::optional<int> nb_plantages;
  bool journal_illisible = false;
  std::vector<Constat> constats;
};
ResultatArrets regle_arrets();

}  // namespace sorvane::moteur
