#include "assemblage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <utility>

#include "common/controles.h"
#include "nombres.h"
#include "progres.h"
#include "regles_journal.h"
#include "regles_materiel.h"
#include "regles_processus.h"
#include "sondes.h"

namespace sorvane::moteur {

namespace {

Document decimal_ou_entier(double valeur, bool entier) {
  if (entier) return static_cast<long long>(valeur);
  return valeur;
}

Valeur valeur_de(double valeur, bool entier) {
  if (entier) return Valeur(static_cast<long long>(valeur));
  return Valeur(valeur);
}

// The findings behind each line are shared knowledge: the application leads from
// the same table to the cards that explain a line.
const std::vector<std::string_view>& prefixes_alerte(std::string_view cle) {
  static const std::vector<std::string_view> AUCUN;
  const CleControle* entree = trouver_cle_controle(cle);
  return entree != nullptr ? entree->prefixes_alerte : AUCUN;
}

// Why the journal could not count, and what would let it, in the run's language.
std::string raison_journal(RaisonJournal raison) {
  switch (raison) {
    case RaisonJournal::absent: return T("raison_journal.absent");
    case RaisonJournal::droits: return T("raison_journal.droits");
    case RaisonJournal::incomplet: return T("raison_journal.incomplet");
    case RaisonJournal::lisible:
    case RaisonJournal::echec: break;
  }
  return T("raison_journal.echec");
}

bool a_constat(const std::vector<Constat>& constats, const std::string& regle) {
  for (const auto& c : constats)
    if (c.regle == regle) return true;
  return false;
}

// The memory-saving line: a state read in the profile, or the version's own
// default, is judged; anything else was not looked at and says why. Off, it is
// in alert only where the browser holds enough memory for a finding to ask to
// turn it on; otherwise a good-to-know finding tells where the setting is.
std::pair<std::string, std::string> ligne_economie(const MesureNavigateur& m, const std::vector<Constat>& constats) {
  const bool defaut = m.origine_eco == OrigineEco::defaut;
  if (m.eco == "actif")
    return {"OK", defaut ? T("bilan.eco_navigateur.actif_defaut", {m.nom, m.version})
                         : T("bilan.eco_navigateur.actif")};
  if (m.eco == "inactif") {
    const bool gourmand = std::any_of(constats.begin(), constats.end(), [&](const Constat& c) {
      return c.regle == "R10-navigateur-gourmand" && c.gravite >= 2 && c.technique.starts_with(m.cle + " : ");
    });
    return {gourmand ? "ALERTE" : "INFO", defaut ? T("bilan.eco_navigateur.inactif_defaut", {m.nom, m.version})
                                                 : T("bilan.eco_navigateur.inactif")};
  }
  switch (m.origine_eco) {
    case OrigineEco::trop_gros:
      return {"NON EVALUE", T("bilan.eco_navigateur.trop_gros")};
    case OrigineEco::sans_profil:
      return {"NON EVALUE", T("bilan.eco_navigateur.sans_profil", {m.nom})};
    case OrigineEco::illisible:
      return {"NON EVALUE", T("bilan.eco_navigateur.illisible", {m.nom})};
    default:
      return {"NON EVALUE", T("bilan.eco_navigateur.defaut_inconnu", {m.nom, m.reglage})};
  }
}

}  // namespace

double charge_totale(const std::vector<MesureProcessus>& mesures, int coeurs) {
  double somme = 0.0;
  for (const auto& m : mesures) somme += m.pct_un_coeur;
  return arrondir(somme / std::max(coeurs, 1), 1);
}

std::vector<Controle> construire_controles(const Releves& r, const std::vector<Constat>& constats) {
  std::vector<Controle> lignes;
  auto ajouter = [&](std::string cle, const char* point, std::string etat, std::string mesure) {
    lignes.push_back({std::move(cle), T(point), std::move(etat), std::move(mesure)});
  };
  auto selon_constats = [&](std::string_view cle) {
    return etat_pour(prefixes_alerte(cle), constats);
  };

  // A kernel thread is no program: the most active program is the first that is one.
  const auto programme = std::find_if(r.mesures.begin(), r.mesures.end(), [](const auto& m) { return !m.noyau; });
  ajouter("programmes", "bilan.programmes.point",
          selon_constats("programmes"),
          programme == r.mesures.end() ? T("bilan.programmes.vide")
                                       : T("bilan.programmes.top", {programme->nom, programme->pct_un_coeur}));
  ajouter("memoire", "bilan.memoire.point", selon_constats("memoire"),
          T("bilan.memoire.mesure",
            {r.ram_libre_go, r.ram_totale, valeur_de(r.pct_ram_libre, r.pct_ram_entier)}));
  if (r.navigateurs.empty()) {
    ajouter("navigateur", "bilan.navigateur.point", "SANS OBJET", T("bilan.navigateur.aucun"));
  } else {
    const auto& premier = r.navigateurs.front();
    const double go = arrondir(static_cast<double>(premier.mo) / 1024.0, 1);
    // Processes that could not all be told apart are not called pages.
    ajouter("navigateur", "bilan.navigateur.point", selon_constats("navigateur"),
            premier.pages_connues
                ? T("bilan.navigateur.mesure", {premier.nom, go, premier.pct_ram, premier.pages})
                : T("bilan.navigateur.mesure_processus", {premier.nom, go, premier.pct_ram, premier.nb_processus}));
    const auto [etat, mesure] = ligne_economie(premier, constats);
    ajouter("eco_navigateur", "bilan.eco_navigateur.point", etat, mesure);
  }
  ajouter("redemarrage", "bilan.redemarrage.point", selon_constats("redemarrage"),
          T("bilan.redemarrage.mesure", {r.jours_uptime}));
  // A speed cap still alerts the line when nothing counted the throttling.
  const std::string etat_chaleur = selon_constats("chaleur");
  if (r.bridages_erreur)
    ajouter("chaleur", "bilan.chaleur.point", etat_chaleur == "ALERTE" ? etat_chaleur : "NON EVALUE",
            T("bilan.chaleur.non_compte", {raison_journal(r.raison_bridages)}));
  else if (r.bridages_depuis_demarrage)
    ajouter("chaleur", "bilan.chaleur.point", etat_chaleur,
            T("bilan.chaleur.depuis_demarrage", {r.nb_bridages, r.jours_uptime}));
  else
    ajouter("chaleur", "bilan.chaleur.point", etat_chaleur,
            T("bilan.chaleur.mesure", {r.nb_bridages}));
  if (r.plantages_erreur)
    ajouter("arrets", "bilan.arrets.point", "NON EVALUE",
            T("bilan.arrets.non_compte", {raison_journal(r.raison_plantages)}));
  else if (r.plantages_registre && r.plantages_registre->depuis_s)
    ajouter("arrets", "bilan.arrets.point", selon_constats("arrets"),
            T("bilan.arrets.registre_depuis",
              {r.nb_plantages.value_or(0),
               date_jour(Instant(std::chrono::duration_cast<Instant::duration>(
                   std::chrono::seconds(*r.plantages_registre->depuis_s))))}));
  else if (r.plantages_registre)
    ajouter("arrets", "bilan.arrets.point", selon_constats("arrets"),
            T("bilan.arrets.registre", {r.nb_plantages.value_or(0)}));
  else
    ajouter("arrets", "bilan.arrets.point", selon_constats("arrets"),
            T("bilan.arrets.mesure", {r.nb_plantages.value_or(0)}));
  ajouter("disque_espace", "bilan.disque_espace.point",
          selon_constats("disque_espace"),
          T("bilan.disque_espace.mesure",
            {r.disque_go, valeur_de(r.disque_pct, r.disque_pct_entier)}));
  if (a_constat(constats, "R6-disque-sante"))
    ajouter("disque_sante", "bilan.disque_sante.point", "ALERTE", "SMART");
  else if (r.etat_sante_disque == "ok")
    ajouter("disque_sante", "bilan.disque_sante.point", "OK", T("bilan.disque_sante.ok"));
  else
    ajouter("disque_sante", "bilan.disque_sante.point", "NON EVALUE",
            r.raison_sante_disque.empty() ? T("bilan.disque_sante.impossible")
                                          : r.raison_sante_disque);
  if (!r.portable)
    ajouter("batterie", "bilan.batterie.point", "SANS OBJET", T("bilan.batterie.fixe"));
  else if (r.usure_batterie)
    ajouter("batterie", "bilan.batterie.point", selon_constats("batterie"),
            T("bilan.batterie.mesure", {*r.usure_batterie, 100.0 - *r.usure_batterie}));
  else
    ajouter("batterie", "bilan.batterie.point", "NON EVALUE",
            r.charge_batterie ? T("bilan.batterie.sans_capacite", {*r.charge_batterie})
                              : T("bilan.batterie.non_mesurable", {"?"}));
  ajouter("demarrage_auto", "bilan.demarrage.point", selon_constats("demarrage_auto"),
          T("bilan.demarrage.mesure", {r.nb_demarrage}));
  {
    auto [etat, mesure] = ligne_duree_demarrage(r.demarrage, constats);
    ajouter("duree_demarrage", "bilan.duree_demarrage.point", std::move(etat), std::move(mesure));
  }
  // Files the account could not read were not checked: the line says how many.
  const bool illisibles = r.nb_paquets_illisibles > 0;
  const std::string non_lus = r.nb_paquets_illisibles == 1
                                  ? T("bilan.paquets.illisible")
                                  : T("bilan.paquets.illisibles", {r.nb_paquets_illisibles});
  const bool partiel = r.nb_paquets_verifies < r.nb_paquets;
  const bool francais = langue_du_run() == Langue::fr;
  const std::string verifies = ecrire_milliers(r.nb_paquets_verifies, francais);
  const std::string total = ecrire_milliers(r.nb_paquets, francais);
  auto avec_illisibles = [&](const std::string& texte) {
    return illisibles ? T("bilan.paquets.partiel_illisibles", {texte, non_lus}) : texte;
  };
  if (partiel && r.etat_paquets == "altere")
    ajouter("paquets", "bilan.paquets.point", "ALERTE",
            avec_illisibles(T("bilan.paquets.partiel_alteres", {verifies, total, r.nb_paquets_alteres})));
  else if (partiel && r.etat_paquets == "non_evalue" && r.raison_paquets.empty())
    ajouter("paquets", "bilan.paquets.point", "NON EVALUE",
            avec_illisibles(T("bilan.paquets.partiel", {verifies, total})));
  else if (r.etat_paquets == "ok")
    ajouter("paquets", "bilan.paquets.point", "OK",
            illisibles ? T("bilan.paquets.ok_illisibles", {non_lus}) : T("bilan.paquets.ok"));
  else if (r.etat_paquets == "altere")
    ajouter("paquets", "bilan.paquets.point", "ALERTE",
            illisibles ? T("bilan.paquets.altere_illisibles", {r.nb_paquets_alteres, non_lus})
                       : T("bilan.paquets.altere", {r.nb_paquets_alteres}));
  else
    ajouter("paquets", "bilan.paquets.point", "NON EVALUE",
            r.raison_paquets.empty() ? T("bilan.paquets.impossible") : r.raison_paquets);
  // Programs that ended within the wait are in the load, not in the list:
  // the line says they were there. The kernel's own work is said in words.
  const double partis = std::min(r.part_terminee_pct, r.charge_totale_pct);
  std::string charge =
      partis > 0.0 && !r.parent_termines.empty()
          ? T("bilan.charge_globale.termines_parent", {r.charge_totale_pct, r.duree_echantillon, partis, r.parent_termines})
      : partis > 0.0 ? T("bilan.charge_globale.termines", {r.charge_totale_pct, r.duree_echantillon, partis})
                     : T("bilan.charge_globale.mesure", {r.charge_totale_pct, r.duree_echantillon});
  if (!r.noyau.empty()) {
    const ActiviteNoyau& premier = r.noyau.front();
    const char* travail = premier.travail == TravailNoyau::memoire        ? "noyau.memoire"
                          : premier.travail == TravailNoyau::disque       ? "noyau.disque"
                          : premier.travail == TravailNoyau::peripherique ? "noyau.peripherique"
                                                                          : "noyau.autre";
    charge += T("bilan.charge_globale.noyau", {T(travail), premier.nom, premier.pct_un_coeur});
  }
  ajouter("charge_globale", "bilan.charge_globale.point", "INFO", std::move(charge));
  const MesureAttente& attente = r.attente;
  if (attente.raison == RaisonSansPression::absente)
    ajouter("attente", "bilan.attente.point", "NON EVALUE", T("bilan.attente.absente"));
  else if (attente.raison == RaisonSansPression::desactivee)
    ajouter("attente", "bilan.attente.point", "NON EVALUE", T("bilan.attente.desactivee"));
  else
    ajouter("attente", "bilan.attente.point",
            attente_excessive(attente) ? "ALERTE" : "OK",
            T("bilan.attente.mesure", {attente.processeur_some, attente.memoire_some, attente.disque_some}));
  return lignes;
}

Document traitement(const std::vector<Constat>& constats) {
  int automatique = 0, assistee = 0, manuelle = 0, non_definie = 0;
  Document a_definir = Document::array();
  for (const auto& c : constats) {
    const std::string reparation = reparation_de(c.regle);
    if (reparation == "AUTO") ++automatique;
    else if (reparation == "ASSISTEE") ++assistee;
    else if (reparation == "MANUELLE") ++manuelle;
    else if (reparation == "NON DEFINIE") {
      ++non_definie;
      a_definir.push_back(c.regle);
    }
  }
  Document d;
  d["Auto"] = automatique;
  d["Assistee"] = assistee;
  d["Manuelle"] = manuelle;
  d["NonDefinie"] = non_definie;
  d["ReglesADefinir"] = std::move(a_definir);
  return d;
}

Document score(const std::vector<Constat>& constats) {
  int problemes = 0, vigilances = 0, infos = 0;
  for (const auto& c : constats) {
    if (c.gravite == 3) ++problemes;
    else if (c.gravite == 2) ++vigilances;
    else if (c.gravite == 1) ++infos;
  }
  Document d;
  d["Problemes"] = problemes;
  d["Vigilances"] = vigilances;
  d["Infos"] = infos;
  return d;
}

namespace {

void garder(Analyse& a, std::vector<Constat>& constats) {
  a.constats.insert(a.constats.end(), std::make_move_iterator(constats.begin()),
                    std::make_move_iterator(constats.end()));
}

void identifier(Analyse& a) {
  Releves& r = a.releves;
  // The analysis is dated from here, before the sampling wait.
  a.debut = std::chrono::system_clock::now();
  const auto [fabricant, modele] = lire_nom_modele();
  a.coeurs = nb_coeurs();
  r.ram_totale = ram_totale_go();
  r.portable = est_portable();
  a.age_machine = age_machine_ans(a.debut);
  r.jours_uptime = arrondir(uptime_secondes() / 86400.0, 2);

  Document& machine = a.machine;
  machine["NomPC"] = nom_hote();
  machine["Fabricant"] = fabricant;
  machine["Modele"] = modele;
  machine["EstPortable"] = r.portable;
  machine["Processeur"] = lire_processeur();
  machine["NbCoeurs"] = a.coeurs;
  machine["RamTotaleGo"] = r.ram_totale;
  machine["AgeMachineAns"] = a.age_machine ? Document(*a.age_machine) : Document(nullptr);
  machine["Windows"] = lire_nom_systeme();
  machine["VersionOS"] = lire_systeme("/proc/sys/kernel/osrelease").value_or("");
  machine["DernierBoot"] = date_iso(date_boot(a.debut));
  machine["UptimeJours"] = r.jours_uptime;
  machine["Administrateur"] = est_admin();
  machine["DateAnalyse"] = Document{{"DateTime", date_analyse(a.debut)}};
}

void mesurer_processus(Analyse& a) {
  // The sampling wait is also the time over which swapping and waiting are
  // watched.
  const auto echanges_avant = lire_compteurs_echange();
  const auto pression_avant = lire_pression();
  // Who caused a wait matters only where the wait itself can be read.
  const bool pression_lisible = pression_avant.processeur.has_value();
  const auto groupes_avant = pression_lisible ? lire_groupes() : InstantaneGroupes{};
  const auto horloge_avant = std::chrono::steady_clock::now();
  auto resultat = regle_processus(a.releves.duree_echantillon);
  const auto pression_apres = lire_pression();
  const auto duree_us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - horloge_avant)
                            .count();
  a.releves.attente = mesurer_attente(pression_avant, pression_apres, groupes_avant,
                                      pression_lisible ? lire_groupes() : InstantaneGroupes{},
                                      static_cast<long long>(duree_us));
  if (a.releves.attente.raison != RaisonSansPression::aucune && pression_desactivee())
    a.releves.attente.raison = RaisonSansPression::desactivee;
  a.pages_echangees = pages_echangees_entre(echanges_avant, lire_compteurs_echange());
  a.releves.mesures = std::move(resultat.mesures);
  a.releves.toutes_mesures = std::move(resultat.toutes);
  // Processes that start and end within the wait are in the machine's own counters,
  // not in the two snapshots: the sum of the processes is only the fallback.
  a.releves.charge_totale_pct =
      resultat.charge_machine_pct.value_or(charge_totale(a.releves.mesures, a.coeurs));
  a.releves.part_terminee_pct = resultat.part_terminee_pct.value_or(0.0);
  a.releves.parent_termines = std::move(resultat.parent_termines);
  a.releves.noyau = std::move(resultat.noyau);
  a.processus = std::move(resultat.processus);
  garder(a, resultat.constats);
}

void verifier_memoire(Analyse& a) {
  auto resultat = regle_memoire(a.releves.ram_totale, a.pages_echangees);
  a.releves.ram_libre_go = resultat.ram_libre_go;
  a.releves.pct_ram_libre = resultat.pct_ram_libre;
  a.releves.pct_ram_entier = resultat.pct_entier;
  auto recuperation = juger_recuperation_memoire(a.releves.noyau, resultat.constats);
  garder(a, resultat.constats);
  garder(a, recuperation);
}

void verifier_navigateurs(Analyse& a) {
  auto resultat = regle_navigateur(a.releves.ram_totale, a.releves.pct_ram_libre, &a.processus);
  a.releves.navigateurs = std::move(resultat.mesures);
  garder(a, resultat.constats);
  // Applications are judged once R1 has spoken of single processes.
  auto applications = regle_applications(a.releves.toutes_mesures, a.releves.ram_totale, a.constats,
                                         a.releves.navigateurs, &a.processus);
  a.releves.applications = std::move(applications.applications);
  garder(a, applications.constats);
}

void verifier_redemarrage(Analyse& a) {
  auto constats = regle_redemarrage(a.releves.jours_uptime);
  garder(a, constats);
}

void chercher_bridages(Analyse& a) {
  const auto maintenant = std::chrono::system_clock::now();
  a.journal = lire_journal(maintenant, a.raison_journal);
  auto resultat = regle_bridage(a.journal, maintenant, a.raison_journal);
  a.releves.nb_bridages = resultat.nb_bridages;
  a.releves.bridages_erreur = resultat.journal_illisible && !resultat.depuis_demarrage;
  a.releves.bridages_depuis_demarrage = resultat.depuis_demarrage;
  a.releves.raison_bridages = resultat.raison;
  garder(a, resultat.constats);
}

void chercher_arrets(Analyse& a) {
  auto resultat = regle_arrets(a.journal, std::chrono::system_clock::now(), a.raison_journal);
  a.releves.nb_plantages = resultat.nb_plantages;
  a.releves.plantages_erreur = resultat.journal_illisible;
  a.releves.plantages_registre = resultat.registre;
  a.releves.raison_plantages = resultat.raison;
  garder(a, resultat.constats);
}

void verifier_disque(Analyse& a) {
  auto resultat = regle_disque();
  a.releves.disque_go = resultat.go_libres;
  a.releves.disque_pct = resultat.pct_libre;
  a.releves.disque_pct_entier = resultat.pct_entier;
  a.releves.etat_sante_disque = resultat.etat_sante;
  a.releves.raison_sante_disque = std::move(resultat.raison_sante);
  garder(a, resultat.constats);
}

void verifier_batterie(Analyse& a) {
  auto resultat = regle_batterie();
  a.releves.usure_batterie = resultat.usure;
  a.releves.charge_batterie = resultat.charge;
  garder(a, resultat.constats);
}

void compter_demarrage(Analyse& a) {
  auto resultat = regle_demarrage_auto(&a.processus);
  a.releves.nb_demarrage = resultat.nb_demarrage;
  garder(a, resultat.constats);
  // What is started at login and what made the machine itself slow to start
  // are one question for the person asking it.
  a.releves.demarrage = lire_demarrage();
  auto lent = regle_duree_demarrage(a.releves.demarrage);
  garder(a, lent);
}

void croiser_chaleur_et_charge(Analyse& a) {
  const Releves& r = a.releves;
  auto constats = regle_refroidissement(r.nb_bridages, r.nb_plantages, r.charge_totale_pct,
                                        a.age_machine, a.constats, r.bridages_depuis_demarrage);
  garder(a, constats);
}

void verifier_paquets(Analyse& a) {
  auto resultat = regle_paquets();
  a.releves.etat_paquets = std::move(resultat.etat);
  a.releves.nb_paquets_alteres = resultat.nb_alteres;
  a.releves.nb_paquets_illisibles = resultat.nb_illisibles;
  a.releves.nb_paquets = resultat.nb_paquets;
  a.releves.nb_paquets_verifies = resultat.nb_verifies;
  a.releves.raison_paquets = std::move(resultat.raison);
  garder(a, resultat.constats);
}

void dresser_bilan(Analyse& a) {
  // Rule R12 crosses the wait with what the earlier rules found; its findings
  // come before the first check line like every other.
  MesureAttente& attente = a.releves.attente;
  if (attente.raison == RaisonSansPression::aucune && attente.disque_some >= SEUIL_DISQUE_ATTENTE_PCT)
    attente.disque_rotatif = disque_racine_rotatif();
  auto constats = juger_attente(attente, contexte_attente(a.constats));
  garder(a, constats);
  a.controles = construire_controles(a.releves, a.constats);
}

// What the package check usually takes (dpkg --verify over a desktop's two
// thousand packages, a cold cache); it stops at a minute.
constexpr int DUREE_TYPIQUE_PAQUETS_MS = 20000;

// One row per progress line: the table's size is the total every line carries.
constexpr std::array ETAPES{
    Etape{"Identification de la machine", "progres.identification", identifier},
    Etape{"Mesure de l'activite des programmes", "progres.programmes", mesurer_processus,
          [](const Analyse& a) {
            return Attente{a.releves.duree_echantillon * 1000,
                           T("attente.programmes", {a.releves.duree_echantillon})};
          }},
    Etape{"Verification de la memoire", "progres.memoire", verifier_memoire},
    Etape{"Verification des navigateurs Internet", "progres.navigateur", verifier_navigateurs},
    Etape{"Verification du besoin de redemarrage", "progres.redemarrage", verifier_redemarrage},
    Etape{"Recherche de signes de surchauffe", "progres.bridage", chercher_bridages},
    Etape{"Recherche d'arrets anormaux", "progres.arrets", chercher_arrets},
    Etape{"Verification du disque", "progres.disque", verifier_disque},
    // The battery rule prints its own step line, after this progress line and on
    // laptops only.
    Etape{"", "progres.batterie", verifier_batterie},
    Etape{"Inventaire des programmes lances a l'ouverture de session", "progres.autodemarrage",
          compter_demarrage},
    Etape{"Analyse croisee chaleur / charge de travail", "progres.refroidissement",
          croiser_chaleur_et_charge},
    // A typical Debian desktop's; the check stops at a minute whatever comes.
    Etape{"Verification de l'integrite des paquets", "progres.paquets", verifier_paquets,
          [](const Analyse&) { return Attente{DUREE_TYPIQUE_PAQUETS_MS, T("attente.paquets")}; }},
    Etape{"", "progres.bilan", dresser_bilan},
};

Document document_de(const Analyse& a) {
  const Releves& r = a.releves;
  Document mesures = Document::array();
  for (const auto& m : r.mesures) {
    Document d;
    d["Nom"] = m.nom;
    d["PID"] = m.pid;
    d["PctUnCoeur"] = m.pct_un_coeur;
    d["PctMachine"] = m.pct_machine;
    mesures.push_back(std::move(d));
  }
  // Beside the processes, the applications they make up: a key of its own, so
  // that readers of the earlier documents keep working.
  Document applications = Document::array();
  for (const auto& m : r.applications) {
    Document d;
    d["Nom"] = m.nom;
    d["Id"] = m.id;
    d["Unite"] = m.unite;
    d["PID"] = m.pid;
    d["Processus"] = m.nom_processus;
    d["NbProcessus"] = m.nb_processus;
    d["PctUnCoeur"] = m.pct_un_coeur;
    d["MemoireGo"] = m.memoire_go;
    d["Icone"] = m.icone;
    d["Onglets"] = m.onglets ? Document(*m.onglets) : Document(nullptr);
    // Its processes by number: what the application matches the screen's
    // windows against.
    Document pids = Document::array();
    for (const int pid : m.pids) pids.push_back(pid);
    d["Pids"] = std::move(pids);
    applications.push_back(std::move(d));
  }
  Document systeme;
  systeme["RamLibreGo"] = r.ram_libre_go;
  systeme["PctRamLibre"] = decimal_ou_entier(r.pct_ram_libre, r.pct_ram_entier);
  // Asked again: an update may have finished during the analysis.
  systeme["RedemarrageRequis"] = redemarrage_requis();
  systeme["Bridages14j"] = r.nb_bridages;
  systeme["Plantages30j"] = r.nb_plantages ? Document(*r.nb_plantages) : Document(nullptr);
  systeme["DisqueLibrePct"] = decimal_ou_entier(r.disque_pct, r.disque_pct_entier);
  systeme["DisqueLibreGo"] = r.disque_go;
  systeme["UsureBatterie"] = r.usure_batterie ? Document(*r.usure_batterie) : Document(nullptr);
  systeme["NbDemarrage"] = r.nb_demarrage;
  systeme["ChargeTotalePct"] = r.charge_totale_pct;
  systeme["EtatPaquets"] = r.etat_paquets;
  systeme["PaquetsAlteres"] = r.nb_paquets_alteres;

  Document constats = Document::array();
  for (const auto& c : a.constats) constats.push_back(vers_dict(c, langue_du_run()));
  Document controles = Document::array();
  for (const auto& c : a.controles) controles.push_back(vers_dict(c));

  Document rapport;
  rapport["Machine"] = a.machine;
  rapport["Mesures"] = std::move(mesures);
  rapport["Applications"] = std::move(applications);
  rapport["Systeme"] = std::move(systeme);
  rapport["Constats"] = std::move(constats);
  rapport["Controles"] = std::move(controles);
  rapport["Produit"] = Document{{"Nom", NOM_PRODUIT}, {"Editeur", EDITEUR}};
  rapport["Traitement"] = traitement(a.constats);
  rapport["Score"] = score(a.constats);
  return rapport;
}

}  // namespace

std::span<const Etape> etapes_analyse() { return ETAPES; }

void derouler_etapes(std::span<const Etape> etapes, Analyse& analyse) {
  const int total = static_cast<int>(etapes.size());
  int numero = 0;
  for (const Etape& etape : etapes) {
    if (!etape.ligne_etape.empty()) ecrire_etape(etape.ligne_etape);
    // Printed before the work, so that the reader sees what is being waited for.
    avancer_progres(++numero, total, T(etape.cle_progres));
    if (etape.attente) {
      const Attente attente = etape.attente(analyse);
      annoncer_attente(attente.millisecondes, attente.quoi);
    }
    etape.travail(analyse);
  }
}

Document construire_rapport(int duree_echantillon) {
  Analyse analyse;
  analyse.releves.duree_echantillon = duree_echantillon;
  derouler_etapes(etapes_analyse(), analyse);
  return document_de(analyse);
}

}  // namespace sorvane::moteur
