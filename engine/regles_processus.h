// Rules R1 (programs keeping the processor busy) and R2 (working memory).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constats.h"
#include "echantillon.h"

namespace sorvane::moteur {

extern const std::set<std::string, std::less<>> PROCESSUS_TEMPORAIRES;

inline constexpr double SEUIL_FANTOME = 10.0;
inline constexpr double SEUIL_TEMPORAIRE = 20.0;
inline constexpr double SEUIL_INCONNU = 45.0;
inline constexpr std::size_t NB_MESURES_MAX = 25;

// `langue` picks the label of a desktop component.
std::vector<Constat> juger_processus(const std::vector<MesureProcessus>& mesures, Langue langue);
struct ResultatProcessus {
  // At most NB_MESURES_MAX, most active first; every measure was judged.
  std::vector<MesureProcessus> mesures;
  std::vector<Constat> constats;
};
ResultatProcessus regle_processus(int duree_echantillon);

struct EtatMemoire {
  long long disponible_ko = 0;
  long long engage_ko = 0;  // Committed_AS
  long long zram_taille_ko = 0;
  long long zram_utilise_ko = 0;
};

struct ResultatMemoire {
  double ram_libre_go = 0.0;
  double pct_ram_libre = 0.0;
  bool pct_entier = false;  // the integer 0 when the total is unknown
  std::vector<Constat> constats;
};

ResultatMemoire juger_memoire(const EtatMemoire& etat, double ram_totale);
ResultatMemoire regle_memoire(double ram_totale);

}  // namespace sorvane::moteur
