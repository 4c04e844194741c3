// Rule R10: web browsers holding a large share of the working memory.
#pragma once

#include <string>
#include <vector>

#include "common/lecture_bornee.h"
#include "constats.h"

namespace sorvane::moteur {

inline constexpr int SEUIL_NAVIGATEUR = 30;

// A browser's settings files belong to the user and to the browser: read up
// to a bound, a file past it leaves the setting "non_evalue". Preferences and
// prefs.js weigh a few megabytes in a long-used profile and are only searched;
// Local State is parsed whole, and is far smaller.
inline constexpr std::size_t TAILLE_MAX_PREFERENCES = std::size_t{32} << 20;
inline constexpr std::size_t TAILLE_MAX_ETAT_LOCAL = std::size_t{8} << 20;
// Chromium's own reader refuses its settings nested deeper than this.
inline constexpr std::size_t PROFONDEUR_JSON_NAVIGATEUR = 200;

struct MesureNavigateur {
  std::string cle;
  std::string nom;
  std::string reglage;
  int nb_processus = 0;
  int pages = 0;
  long long mo = 0;
  long long pct_ram = 0;
  // "actif", "inactif", "inconnu" (no setting found), or "non_evalue" (the
  // file that would tell is too large to be read)
  std::string eco;
};

std::vector<Constat> juger_navigateurs(const std::vector<MesureNavigateur>& mesures,
                                       double pct_ram_libre);
// The browsers among the processes of a procfs folder, with the memory-saving
// setting of their profiles in the home folder; most memory first.
std::vector<MesureNavigateur> mesurer_navigateurs(double ram_totale,
                                                  const std::string& dossier_proc,
                                                  const std::string& dossier_maison);

struct ResultatNavigateurs {
  std::vector<MesureNavigateur> mesures;  // the browsers that run, most memory first
  std::vector<Constat> constats;
};
ResultatNavigateurs regle_navigateur(double ram_totale, double pct_ram_libre);

}  // namespace sorvane::moteur
