// Rule R10: web browsers holding a large share of the working memory.
#pragma once

#include <string>
#include <vector>

#include "constats.h"

namespace sorvane::moteur {

inline constexpr int SEUIL_NAVIGATEUR = 30;

struct MesureNavigateur {
  std::string cle;
  std::string nom;
  std::string reglage;
  int nb_processus = 0;
  int pages = 0;
  long long mo = 0;
  long long pct_ram = 0;
  std::string eco;  // "actif", "inactif" or "inconnu"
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
