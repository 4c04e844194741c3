// Writes, as JSON, what the Windows scripts must say and decide exactly as the
// Linux engine and watcher do: every engine text, the treatment catalogue, the
// analysis steps, the check keys, the thresholds of the rules and the watcher's
// notification. The build runs it and puts its output beside Sorvane.ps1, so
// that the scripts never carry a copy of their own.
//
// Thresholds written as literals inside the judging functions are found by
// asking those functions where their answer changes: the number written here is
// the one the engine really applies, whatever its source looks like.
//
//   sorvane_catalogue_windows FICHIER

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/controles.h"
#include "common/navigateurs.h"
#include "engine/applications.h"
#include "engine/assemblage.h"
#include "engine/constats.h"
#include "engine/regle_demarrage.h"
#include "engine/regle_navigateur.h"
#include "engine/regle_navigateur_detail.h"
#include "engine/regles_journal.h"
#include "engine/regles_materiel.h"
#include "engine/regles_processus.h"
#include "engine/textes.h"
#include "monitoring/veilleur.h"

namespace {

using namespace sorvane;
using namespace sorvane::moteur;

// The smallest whole number from 0 to `haut` for which `vrai` holds; -1 when none.
int premier(int haut, const std::function<bool(int)>& vrai) {
  for (int n = 0; n <= haut; ++n)
    if (vrai(n)) return n;
  return -1;
}

bool a_regle(const std::vector<Constat>& constats, const std::string& regle, int gravite = 0) {
  for (const auto& c : constats)
    if (c.regle == regle && (gravite == 0 || c.gravite == gravite)) return true;
  return false;
}

constexpr unsigned long long GIO = 1073741824ULL;

Document seuils() {
  Document s;
  s["fantome_pct"] = SEUIL_FANTOME;
  s["temporaire_pct"] = SEUIL_TEMPORAIRE;
  s["inconnu_pct"] = SEUIL_INCONNU;
  s["mesures_max"] = NB_MESURES_MAX;

  // On 100 GiB of memory, one GiB is one percent.
  auto memoire = [](int pct_libre, long long engage_ko, long long echange_utilise_ko) {
    EtatMemoire etat;
    etat.disponible_ko = static_cast<long long>(pct_libre) * 1024 * 1024;
    etat.engage_ko = engage_ko;
    etat.echange_disque_taille_ko = 1024 * 1024;
    etat.echange_disque_utilise_ko = echange_utilise_ko;
    return juger_memoire(etat, 100.0).constats;
  };
  s["memoire_libre_min_pct"] =
      premier(100, [&](int p) { return !a_regle(memoire(p, 0, 0), "R2-memoire-saturee"); });
  s["echange_disponible_max_pct"] = SEUIL_DISPONIBLE_ECHANGE;

  s["episode_bridage_s"] = FENETRE_EPISODE_US / 1000000;
  s["uptime_jours"] = premier(365, [](int j) { return !juger_redemarrage(false, j).empty(); });
  s["bridages_min"] = premier(1000, [](int n) { return a_regle(juger_bridage(n, std::nullopt), "R4-bridage-thermique"); });
  s["frequence_min_pct"] = premier(100, [](int p) {
    return !a_regle(juger_bridage(std::nullopt, Frequence{std::to_string(p), "100"}), "R4-frequence-basse");
  });
  s["plantages_vigilance"] = premier(1000, [](int n) { return a_regle(juger_arrets(n), "R5-plantages", 2); });
  s["plantages_probleme"] = premier(1000, [](int n) { return a_regle(juger_arrets(n), "R5-plantages", 3); });

  auto disque = [](int pct_libre) {
    return juger_disque({100 * GIO, static_cast<unsigned long long>(pct_libre) * GIO}, "ok", std::nullopt).constats;
  };
  s["disque_plein_min_pct"] = premier(100, [&](int p) { return !a_regle(disque(p), "R6-disque-plein"); });
  s["disque_limite_min_pct"] = premier(100, [&](int p) { return disque(p).empty(); });

  s["usure_batterie_pct"] = premier(100, [](int u) {
    ReleveBatterie b;
    b.energy_full = 100 - u;
    b.energy_full_design = 100;
    return !juger_batterie(b).constats.empty();
  });
  // The largest charge still read as a dead battery.
  s["batterie_vide_max_pct"] = premier(100, [](int c) {
    ReleveBatterie b;
    b.capacite = c;
    b.statut = "Discharging";
    return juger_batterie(b).constats.empty();
  }) - 1;

  s["demarrage_min"] = premier(1000, [](int n) { return !juger_demarrage_auto(n).empty(); });

  s["refroidissement_bridages"] = premier(1000, [](int n) {
    return !juger_refroidissement(n, 0, 0.0, std::nullopt, {}).empty();
  });
  s["refroidissement_plantages"] = premier(1000, [](int n) {
    return !juger_refroidissement(0, n, 0.0, std::nullopt, {}).empty();
  });
  s["refroidissement_charge_max_pct"] = premier(100, [](int c) {
    return juger_refroidissement(1000, 0, c, std::nullopt, {}).empty();
  });

  s["navigateur_pct"] = SEUIL_NAVIGATEUR;
  auto gravite_navigateur = [](int pct_libre) {
    MesureNavigateur m;
    m.cle = "chrome";
    m.nom = "Google Chrome";
    m.pct_ram = 100;
    const auto constats = juger_navigateurs({m}, pct_libre);
    return constats.empty() ? 0 : constats.front().gravite;
  };
  s["navigateur_libre_probleme_pct"] = premier(100, [&](int p) { return gravite_navigateur(p) != 3; });
  // Each share's word from the smallest percentage that takes it, largest first.
  Document proportions = Document::array();
  for (const char* cle : {"R10.proportion.moitie_plus", "R10.proportion.moitie", "R10.proportion.tiers",
                          "R10.proportion.quart"}) {
    const int depuis = premier(100, [&](int p) { return detail::_proportion(p) == T(cle); });
    proportions.push_back(Document{{"depuis_pct", depuis}, {"cle", cle}});
  }
  s["proportions"] = std::move(proportions);

  s["application_pct"] = SEUIL_APPLICATION_PCT;
  s["application_memoire_pct"] = SEUIL_APPLICATION_MEMOIRE_PCT;
  s["application_processus_min"] = NB_PROCESSUS_MIN;
  s["applications_max"] = NB_APPLICATIONS_MAX;
  s["application_listee_pct"] = PCT_APPLICATION_LISTEE;
  s["application_listee_go"] = GO_APPLICATION_LISTEE;
  s["demarrage_lent_s"] = SEUIL_DEMARRAGE_LENT_S;
  s["demarrage_tres_lent_s"] = SEUIL_DEMARRAGE_TRES_LENT_S;
  s["cause_nommee_s"] = SEUIL_UNITE_NOMMEE_S;
  s["causes_max"] = NB_CAUSES_MAX;
  return s;
}

Document textes() {
  Document d;
  for (const auto& [cle, paire] : table_textes()) d[cle] = Document{{"fr", paire.fr}, {"en", paire.en}};
  return d;
}

Document traitements() {
  Document d;
  for (const auto& [regle, t] : CATALOGUE)
    d[regle] = Document{{"Reparation", t.reparation},
                        {"Cible", t.cible},
                        {"Confirmation", t.confirmation},
                        {"Ou", Document{{"fr", t.ou.fr}, {"en", t.ou.en}}}};
  return d;
}

Document etapes() {
  Document d = Document::array();
  for (const Etape& e : etapes_analyse())
    d.push_back(Document{{"ligne_etape", std::string(e.ligne_etape)}, {"cle_progres", std::string(e.cle_progres)}});
  return d;
}

Document controles() {
  Document d;
  for (const CleControle& c : CLES_CONTROLE) {
    Document prefixes = Document::array();
    for (auto p : c.prefixes_alerte) prefixes.push_back(std::string(p));
    d[std::string(c.cle)] = std::move(prefixes);
  }
  return d;
}

Document navigateurs() {
  Document d = Document::array();
  for (const Navigateur& n : NAVIGATEURS)
    d.push_back(Document{{"cle", std::string(n.cle)},
                         {"nom", std::string(n.nom)},
                         {"reglage", std::string(n.reglage)},
                         {"programme_windows", std::string(n.lanceur_windows)},
                         {"marqueur_page", std::string(n.marqueur_page)}});
  return d;
}

Document veilleur_() {
  // {0} stands for the component's label, which the Windows watcher knows.
  const ProcessusFantome modele{"", "{0}", "{0}"};
  const auto fr = veilleur::notification_pour(modele, Langue::fr);
  const auto en = veilleur::notification_pour(modele, Langue::en);
  Document d;
  d["seuil_pct"] = SEUIL_FANTOME;
  d["fenetres"] = veilleur::NB_FENETRES;
  d["duree_fenetre_s"] = veilleur::DUREE_FENETRE_S;
  d["delai_rappel_s"] = veilleur::DELAI_RAPPEL_S;
  d["duree_max_s"] = veilleur::DUREE_MAX_S;
  d["fichier_etat"] = std::string(veilleur::NOM_FICHIER_ETAT);
  d["titre"] = Document{{"fr", fr.titre}, {"en", en.titre}};
  d["corps"] = Document{{"fr", fr.corps}, {"en", en.corps}};
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage : sorvane_catalogue_windows FICHIER\n", stderr);
    return 2;
  }
  Document d;
  d["textes"] = textes();
  d["bas_ligne"] = Document{{"fr", BAS_LIGNE.fr}, {"en", BAS_LIGNE.en}};
  d["produit"] = Document{{"Nom", NOM_PRODUIT}, {"Editeur", EDITEUR}};
  d["traitements"] = traitements();
  d["etapes"] = etapes();
  d["controles"] = controles();
  d["navigateurs"] = navigateurs();
  d["seuils"] = seuils();
  d["veilleur"] = veilleur_();
  std::ofstream sortie(argv[1], std::ios::binary | std::ios::trunc);
  sortie << d.dump(1, '\t', false) << '\n';
  return sortie.good() ? 0 : 1;
}
