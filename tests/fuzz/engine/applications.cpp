// The account's processes as the applications' grouping reads them: status and
// cgroup files, unit names, families of processes whose parents loop or point
// nowhere, and the menu entry that names an application, read in French (its
// Name[fr]) and in English. The first byte picks the reading.

#include "engine/applications.h"
#include "engine/regle_attente_detail.h"
#include "engine/texte.h"
#include "engine/textes.h"
#include "common/lecture.h"
#include "harnais.h"

#include <cstdlib>

using namespace sorvane;
using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto choix = fuzz::choisir(donnees, taille, 4);
  if (!choix) return 0;
  const std::string_view reste = choix->reste;
  switch (choix->mode) {
    case 0:
      detail::_lire_stat(reste, 4);
      break;
    case 1: {
      const std::string groupe = detail::_groupe_unifie(reste);
      const std::string unite = unite_application(groupe);
      if (!unite.empty()) detail::_application_de_unite(unite);
      break;
    }
    case 2: {
      // One process a line: "pid ppid name cgroup program", judged as the rule does.
      std::vector<ProcessusCompte> liste;
      std::vector<MesureProcessus> mesures;
      for (auto ligne : lignes(reste)) {
        const auto m = mots(ligne);
        if (m.size() < 3) continue;
        ProcessusCompte p;
        p.pid = static_cast<int>(lire_entier(m[0]).value_or(0) % 100000);
        p.ppid = static_cast<int>(lire_entier(m[1]).value_or(0) % 100000);
        p.nom = m[2];
        if (m.size() > 3) p.groupe = m[3];
        if (m.size() > 4) p.programme = m[4];
        liste.push_back(p);
        mesures.push_back({p.nom, p.pid, static_cast<double>(p.pid % 97), 1.0});
      }
      const auto applications = regrouper_applications(liste, mesures, {}, {});
      juger_applications(applications, 8.0, {});
      break;
    }
    case 3: {
      // The user's own entries come first: the entry lies there, in the scratch folder.
      static const bool pret = [] {
        const auto donnees_xdg = fuzz::dossier_de_travail() / "donnees";
        return ::setenv("XDG_DATA_HOME", donnees_xdg.c_str(), 1) == 0;
      }();
      if (!pret) std::abort();
      fuzz::poser(fuzz::dossier_de_travail() / "donnees/applications/sorvane-fuzz.desktop", reste);
      for (const Langue langue : {Langue::fr, Langue::en}) {
        fixer_langue_du_run(langue);
        entree_application("sorvane-fuzz");
      }
      break;
    }
  }
  return 0;
}
