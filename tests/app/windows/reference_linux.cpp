// What the Linux engine concludes from a situation of the Windows tests: the
// same readings handed to the engine's own judging functions, its findings and
// check lines written as its document writes them. The Windows script's
// document is compared with this one, field by field, where the rules are
// shared.
//
//   reference_linux SITUATION.json fr|en
//   reference_linux --reformater DOCUMENT.json     the document as the engine writes it
//   reference_linux --texte DOCUMENT.json fr|en    the engine's text report of it

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/navigateurs.h"
#include "engine/applications.h"
#include "engine/assemblage.h"
#include "engine/nombres.h"
#include "engine/rapport_texte.h"
#include "engine/regle_demarrage.h"
#include "engine/regle_navigateur.h"
#include "engine/regle_navigateur_detail.h"
#include "engine/regles_journal.h"
#include "engine/regles_materiel.h"
#include "engine/regles_processus.h"

namespace {

using namespace sorvane;
using namespace sorvane::moteur;
using Json = Document;

void garder(std::vector<Constat>& tous, const std::vector<Constat>& nouveaux) {
  tous.insert(tous.end(), nouveaux.begin(), nouveaux.end());
}

std::string en_minuscules_ascii(std::string texte) {
  for (char& c : texte)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return texte;
}

// The browsers of the situation as the engine measures them: the processes of
// each program summed, first browser of a program taking it.
std::vector<MesureNavigateur> navigateurs(const Json& s, double ram_totale) {
  std::vector<MesureNavigateur> mesures;
  std::vector<std::string> pris;
  for (const Navigateur& n : NAVIGATEURS) {
    const std::string programme = en_minuscules_ascii(std::string(n.lanceur_windows));
    if (std::find(pris.begin(), pris.end(), programme) != pris.end()) continue;
    MesureNavigateur m;
    long long octets = 0;
    for (const auto& p : s["navigateurs"]) {
      if (en_minuscules_ascii(p["Programme"].get<std::string>()) != programme) continue;
      ++m.nb_processus;
      octets += p["Octets"].get<long long>();
      if (p["LigneCommande"].get<std::string>().find(n.marqueur_page) != std::string::npos) ++m.pages;
    }
    if (m.nb_processus == 0) continue;
    pris.push_back(programme);
    m.cle = n.cle;
    m.nom = n.nom;
    m.reglage = n.reglage;
    m.mo = static_cast<long long>(arrondir(static_cast<double>(octets) / 1048576.0, 0));
    m.pct_ram = ram_totale > 0 ? static_cast<long long>(arrondir(
                                     100.0 * (static_cast<double>(m.mo) / 1024.0) / ram_totale, 0))
                               : 0;
    m.eco = "inconnu";
    const auto reglages = s["reglages"].find(std::string(n.cle));
    if (reglages != s["reglages"].end()) {
      if (n.cle == "firefox" && reglages->contains("prefs.js"))
        m.eco = detail::_eco_firefox_texte((*reglages)["prefs.js"].get<std::string>());
      else if (reglages->contains("Local State"))
        m.eco = detail::_eco_etat_local((*reglages)["Local State"].get<std::string>());
      m.origine_eco = m.eco == "inconnu" ? OrigineEco::defaut_inconnu : OrigineEco::profil;
    }
    mesures.push_back(m);
  }
  std::stable_sort(mesures.begin(), mesures.end(), [](const auto& a, const auto& b) { return a.mo > b.mo; });
  return mesures;
}

// The session's processes of the situation as the Linux grouping takes them:
// the program file as a path, the kernel's short name without ".exe".
std::vector<ProcessusCompte> processus_compte(const Json& s) {
  std::vector<ProcessusCompte> liste;
  if (!s.contains("programmes")) return liste;
  for (const auto& p : s["programmes"]) {
    ProcessusCompte c;
    c.pid = p["PID"].get<int>();
    c.ppid = p["PPID"].get<int>();
    c.nom = p["Nom"].get<std::string>();
    if (c.nom.size() > 4 && c.nom.ends_with(".exe")) c.nom.resize(c.nom.size() - 4);
    c.programme = p["Chemin"].get<std::string>();
    std::replace(c.programme.begin(), c.programme.end(), '\\', '/');
    c.rss_ko = p["Octets"].get<long long>() / 1024;
    liste.push_back(c);
  }
  return liste;
}

}  // namespace

Document lire_document(const char* chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  std::string texte(std::istreambuf_iterator<char>(flux), {});
  if (texte.rfind("\xEF\xBB\xBF", 0) == 0) texte.erase(0, 3);
  return Document::parse(texte);
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--reformater") {
    std::cout << lire_document(argv[2]).dump(2, ' ', false, Document::error_handler_t::replace);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--texte") {
    const Langue langue = std::string(argv[3]) == "en" ? Langue::en : Langue::fr;
    std::cout << texte_rapport(lire_document(argv[2]), std::chrono::system_clock::now(), langue);
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage : reference_linux SITUATION.json fr|en\n", stderr);
    return 2;
  }
  std::ifstream flux(argv[1], std::ios::binary);
  const Json s = Json::parse(std::string(std::istreambuf_iterator<char>(flux), {}));
  fixer_langue_du_run(std::string(argv[2]) == "en" ? Langue::en : Langue::fr);
  const Langue langue = langue_du_run();

  const Json& machine = s["machine"];
  const int coeurs = std::max(machine["NbCoeurs"].get<int>(), 1);
  Releves r;
  r.duree_echantillon = 8;
  r.ram_totale = arrondir(machine["RamTotaleKo"].get<double>() / 1024.0 / 1024.0, 1);
  r.jours_uptime = machine["UptimeJours"].get<double>();
  const std::optional<double> age = arrondir(machine["AgeFirmwareJours"].get<double>() / 365.25, 1);
  std::vector<Constat> constats;

  // R1: the processes above the floor, most active first.
  for (const auto& p : s["processus"]) {
    const double pct = p["PctUnCoeur"].get<double>();
    if (pct > 0.5)
      r.mesures.push_back({p["Nom"].get<std::string>(), p["PID"].get<int>(), pct, arrondir(pct / coeurs, 1)});
  }
  std::stable_sort(r.mesures.begin(), r.mesures.end(),
                   [](const auto& a, const auto& b) { return a.pct_un_coeur > b.pct_un_coeur; });
  garder(constats, juger_processus(r.mesures, langue));
  r.charge_totale_pct = charge_totale(r.mesures, coeurs);

  // R2
  EtatMemoire memoire;
  memoire.disponible_ko = s["memoire"]["DisponibleKo"].get<long long>();
  memoire.engage_ko = s["memoire"]["EngageKo"].get<long long>();
  memoire.echange_disque_taille_ko = s["memoire"]["EchangeTailleKo"].get<long long>();
  memoire.echange_disque_utilise_ko = s["memoire"]["EchangeUtiliseKo"].get<long long>();
  const ResultatMemoire resultat_memoire = juger_memoire(memoire, r.ram_totale);
  r.ram_libre_go = resultat_memoire.ram_libre_go;
  r.pct_ram_libre = resultat_memoire.pct_ram_libre;
  garder(constats, resultat_memoire.constats);

  // R10
  r.navigateurs = navigateurs(s, r.ram_totale);
  garder(constats, juger_navigateurs(r.navigateurs, r.pct_ram_libre));

  // R14: a program is named by its file's description, else by its file name,
  // as Windows' Task Manager names it.
  auto entree = [&](const std::string& id) {
    const Json* descriptions = s.contains("descriptions") ? &s["descriptions"] : nullptr;
    if (descriptions != nullptr && descriptions->contains(id)) return EntreeApplication{(*descriptions)[id].get<std::string>(), {}};
    return EntreeApplication{id, {}};
  };
  auto applications = regrouper_applications(processus_compte(s), r.mesures, {}, entree);
  garder(constats, juger_applications(applications, r.ram_totale, constats));
  for (auto& a : applications)
    if ((a.pct_un_coeur > PCT_APPLICATION_LISTEE || a.memoire_go >= GO_APPLICATION_LISTEE) &&
        r.applications.size() < NB_APPLICATIONS_MAX)
      r.applications.push_back(a);

  // R3
  garder(constats, juger_redemarrage(s["redemarrage"].get<bool>(), r.jours_uptime));

  // R4: the throttling events, seconds ago, grouped into episodes.
  const long long maintenant_us = 4'000'000'000'000'000LL;
  std::vector<long long> instants;
  for (const auto& secondes : s["journal"]["BridagesS"])
    instants.push_back(maintenant_us - secondes.get<long long>() * 1'000'000LL);
  r.nb_bridages = compter_episodes(instants, maintenant_us - 14LL * 86400 * 1'000'000LL);
  garder(constats, juger_bridage(r.nb_bridages,
                                 Frequence{std::to_string(s["plafond_pct"].get<int>()), "100"}));

  // R5
  r.nb_plantages = s["attendu"]["plantages"].get<int>();
  garder(constats, juger_arrets(*r.nb_plantages));

  // R6
  std::string sante = "ok";
  for (const auto& etat : s["sante"])
    if (etat.get<std::string>() != "Healthy") sante = "degrade";
  if (s["sante"].empty()) sante = "non_evalue";
  const ResultatDisque disque = juger_disque(
      {s["disque"]["Taille"].get<unsigned long long>(), s["disque"]["Libre"].get<unsigned long long>()}, sante,
      std::nullopt);
  r.disque_go = disque.go_libres;
  r.disque_pct = disque.pct_libre;
  r.disque_pct_entier = disque.pct_entier;
  r.etat_sante_disque = disque.etat_sante;
  garder(constats, disque.constats);

  // R7
  std::vector<ReleveBatterie> batteries;
  for (const auto& b : s["batteries"])
    batteries.push_back({b["Pleine"].get<long long>(), std::nullopt, b["Origine"].get<long long>(), std::nullopt,
                         b["Charge"].get<long long>(), b["Statut"].get<std::string>()});
  r.portable = !batteries.empty();
  const ResultatBatterie batterie = juger_batteries(batteries);
  r.usure_batterie = batterie.usure;
  garder(constats, batterie.constats);

  // R8
  r.nb_demarrage = s["attendu"]["demarrage"].get<int>();
  garder(constats, juger_demarrage_auto(r.nb_demarrage));

  // R13: the time to the desktop stands for the time to the login screen.
  if (s.contains("demarrage_mesure") && s["demarrage_mesure"].contains("BootTime")) {
    const auto& d = s["demarrage_mesure"];
    r.demarrage.raison = RaisonSansDemarrage::aucune;
    r.demarrage.fin_us = d["BootTime"].get<std::uint64_t>() * 1000;
    r.demarrage.graphique_us = d["MainPathBootTime"].get<std::uint64_t>() * 1000;
  }
  garder(constats, regle_duree_demarrage(r.demarrage));

  // R9
  garder(constats, juger_refroidissement(r.nb_bridages, r.nb_plantages, r.charge_totale_pct, age, constats));

  Json sortie;
  sortie["Constats"] = Json::array();
  for (const auto& c : constats) sortie["Constats"].push_back(vers_dict(c, langue));
  sortie["Controles"] = Json::array();
  for (const auto& c : construire_controles(r, constats)) sortie["Controles"].push_back(vers_dict(c));
  sortie["Applications"] = Json::array();
  for (const auto& a : r.applications)
    sortie["Applications"].push_back(Json{{"Nom", a.nom},
                                          {"Id", a.id},
                                          {"PID", a.pid},
                                          {"Processus", a.nom_processus},
                                          {"NbProcessus", a.nb_processus},
                                          {"PctUnCoeur", a.pct_un_coeur},
                                          {"MemoireGo", a.memoire_go}});
  sortie["ChargeTotalePct"] = r.charge_totale_pct;
  sortie["Bridages14j"] = r.nb_bridages;
  std::cout << sortie.dump(2, ' ', false) << '\n';
  return 0;
}
