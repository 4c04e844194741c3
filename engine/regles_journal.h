// Rules R3 (restart), R4 (thermal throttling) and R5 (abnormal shutdowns), which read
// the system's own records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commande.h"
#include "constats.h"

namespace sorvane::moteur {

inline constexpr std::string_view MOTIF_THERMIQUE =
    "thermal.*throttl|throttl.*thermal|temperature above threshold";
inline constexpr std::string_view MOTIF_EXTINCTION_PROPRE =
    "Reached target (Power-Off|Reboot|Shutdown)|System is powering down|Started Reboot";

bool redemarrage_requis();
std::vector<Constat> juger_redemarrage(bool requis, double jours_uptime);
std::vector<Constat> regle_redemarrage(double jours_uptime);

std::optional<int> _journalctl_depuis(int jours, std::string_view motif);
// The journal count from a finished journalctl; nothing unless status 0 or 1.
std::optional<int> _compter_journal(const std::optional<ResultatCommande>& resultat);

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

struct Demarrage {
  std::optional<long long> index;
  std::optional<double> derniere_entree_us;
};
// Nothing when the listing is not a JSON array of starts.
std::optional<std::vector<Demarrage>> _analyser_demarrages(std::string_view json);
std::vector<Constat> juger_arrets(int nb_plantages);

struct ResultatArrets {
  std::optional<int> nb_plantages;
  bool journal_illisible = false;
  std::vector<Constat> constats;
};
ResultatArrets regle_arrets();

}  // namespace sorvane::moteur
