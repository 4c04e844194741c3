// Rule R10: web browsers holding a large share of the working memory.
#pragma once

#include <string>
#include <string_view>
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

std::optional<std::string> _cmdline_basename(const std::string& pid_dir);
bool _cmdline_contient(const std::string& pid_dir, std::string_view motif);
long long _vmrss_ko(const std::string& pid_dir);

// Memory-saving state from the text of a settings file.
std::string _eco_chromium_texte(std::string_view preferences);
std::string _eco_firefox_texte(std::string_view prefs);
std::string _economie_memoire_chromium(const std::string& dossier_profil);
std::string _economie_memoire_firefox(const std::string& dossier_profils);

std::string _proportion(long long pct);

std::vector<Constat> juger_navigateurs(const std::vector<MesureNavigateur>& mesures,
                                       double pct_ram_libre);
std::vector<MesureNavigateur> mesurer_navigateurs(double ram_totale);
struct ResultatNavigateurs {
  std::vector<MesureNavigateur> mesures;  // the browsers that run, most memory first
  std::vector<Constat> constats;
};
ResultatNavigateurs regle_navigateur(double ram_totale, double pct_ram_libre);

}  // namespace sorvane::moteur
