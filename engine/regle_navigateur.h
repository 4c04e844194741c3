// Rule R10: web browsers holding a large share of the working memory.
#pragma once

#include <string>
#include <vector>

#include "common/lecture_bornee.h"
#include "constats.h"
#include "echantillon.h"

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

// Where the memory-saving state comes from, or why it is not known.
enum class OrigineEco {
  profil,          // the profile sets it
  defaut,          // the profile leaves it: the browser's default for its version
  defaut_inconnu,  // the profile leaves it, and that version's default is not known
  sans_profil,     // no settings file in any profile folder
  illisible,       // the settings file could not be read by this account
  trop_gros,       // the settings file is too large to be read
};

struct EtatEconomie {
  // "actif", "inactif", "inconnu" (not known, the setting being readable), or
  // "non_evalue" (the file that would tell could not be read)
  std::string eco = "inconnu";
  OrigineEco origine = OrigineEco::sans_profil;
};

struct MesureNavigateur {
  std::string cle;
  std::string nom;
  std::string reglage;
  int nb_processus = 0;
  int pages = 0;  // the processes that hold web pages
  long long mo = 0;
  long long pct_ram = 0;
  std::string eco;  // as `EtatEconomie::eco`
  OrigineEco origine_eco = OrigineEco::sans_profil;
  std::string version{};  // the browser's version where it tells, "153.9.0"
  // False when some process could not be told apart: the count then says
  // processes, not pages.
  bool pages_connues = true;
};

std::vector<Constat> juger_navigateurs(const std::vector<MesureNavigateur>& mesures,
                                       double pct_ram_libre);
// The browsers among the processes of a procfs folder that belong to
// `utilisateur` (a process whose owner cannot be read counts), with the
// memory-saving setting of their profiles in the home folder; most memory
// first. Another account's browser is that person's, with its own profile.
// With `vus`, the processes a snapshot of that folder found, whose kernel
// threads, that run no program, are passed over; without, the folder is
// listed.
std::vector<MesureNavigateur> mesurer_navigateurs(double ram_totale,
                                                  const std::string& dossier_proc,
                                                  const std::string& dossier_maison,
                                                  long long utilisateur,
                                                  const Instantane* vus = nullptr);

struct ResultatNavigateurs {
  std::vector<MesureNavigateur> mesures;  // the browsers that run, most memory first
  std::vector<Constat> constats;
};
ResultatNavigateurs regle_navigateur(double ram_totale, double pct_ram_libre, const Instantane* vus = nullptr);

}  // namespace sorvane::moteur
