// The readings of /proc and /sys texts, and of the files beside them that the
// engine reads as text: numbers, stat and status lines, meminfo and swaps,
// vmstat, os-release, cpuinfo, the firmware's date, user-dirs.dirs, the
// battery's properties, the pressure-stall counters and the cgroup files
// beside them. The first byte picks the reading.

#include <chrono>

#include "common/lecture.h"
#include "common/limite_processeur.h"
#include "engine/echantillon_detail.h"
#include "engine/regle_attente_detail.h"
#include "engine/regles_processus.h"
#include "engine/regles_processus_detail.h"
#include "engine/sondes_detail.h"
#include "engine/texte.h"
#include "harnais.h"

using namespace sorvane;
using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto choix = fuzz::choisir(donnees, taille, 11);
  if (!choix) return 0;
  const std::string_view reste = choix->reste;
  switch (choix->mode) {
    case 0:
      lire_entier(reste);
      lire_entier_souple(reste);
      lire_pourcentage_limite(reste);
      break;
    case 1:
      nom_dans_stat(reste);
      detail::_analyser_stat(reste);
      break;
    case 2:
      vmrss_ko(reste);
      break;
    case 3: {
      // meminfo, then swaps, judged as the rule does on a 16 GB machine.
      const auto textes = fuzz::morceaux(reste, 2);
      const EtatMemoire etat = detail::_analyser_memoire(textes[0], textes.size() > 1 ? textes[1] : "");
      juger_memoire(etat, 16.0);
      break;
    }
    case 4: {
      // Two vmstat readings, before and after the sampling wait.
      const auto textes = fuzz::morceaux(reste, 2);
      pages_echangees_entre(detail::_analyser_vmstat(textes[0]),
                            detail::_analyser_vmstat(textes.size() > 1 ? textes[1] : ""));
      break;
    }
    case 5:
      detail::_nom_systeme(reste);
      break;
    case 6: {
      // cpuinfo, then the device tree's model.
      const auto textes = fuzz::morceaux(reste, 2);
      detail::_processeur(textes[0], textes.size() > 1 ? textes[1] : "");
      break;
    }
    case 7:
      if (const auto date = detail::_date_micrologiciel(reste))
        detail::_age_en_annees(*date, std::chrono::system_clock::time_point(std::chrono::seconds(1765800000)));
      detail::_valeur_bouche_trou(reste);
      break;
    case 8:
      detail::_dossier_bureau(reste, "/home/personne");
      break;
    case 9: {
      // The texts of the engine's own helpers, which every reading goes through.
      const auto textes = fuzz::morceaux(reste, 3);
      detail::_batterie_ordinateur(textes[0], textes.size() > 1 ? textes[1] : "", textes.size() > 2 ? textes[2] : "");
      const std::string propre = utf8_propre(reste);
      nb_caracteres(propre);
      mots(reste);
      nb_lignes_non_vides(reste);
      double valeur = 0;
      lire_decimal(reste, valeur);
      break;
    }
    case 10:
      detail::_lire_compteurs_pression(reste);
      detail::_usage_processeur(reste);
      detail::_octets_io_stat(reste);
      detail::_application_de_unite(reste);
      break;
  }
  return 0;
}
