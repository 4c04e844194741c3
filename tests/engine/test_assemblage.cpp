/*
 * Checks the control lines built from a set of readings and a list of findings, then the totals,
 * the score, the full report and the step runner that prints progress. Most tests start from one
 * healthy set of readings, change a few fields, rebuild the lines and compare state and text
 * exactly, so a changed word or a moved line fails here. The display language is shared by the
 * run: it must be set before the lines are built, and without that call the text comes out in
 * French. The report test goes from files under a temporary root to the document and both output
 * streams.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <ctime>

#include "engine/assemblage.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;

// Fills the severity and the rule and leaves the five other fields empty. That is enough where the
// rule alone picks the line; a finding that must point at one browser also needs `technique`,
// which the memory-saving test sets afterwards.
Constat constat(int gravite, const std::string& regle) {
  return Constat{gravite, regle, "", "", "", "", ""};
}

// A desktop computer in good health with smartctl installed.
Releves releves_sains() {
  // Each figure is set by hand and none is derived from another: 7.85 out of 15.6 would be 50.3%,
  // yet the memory line prints the 50.0 stored here. A test that changes one reading has to change
  // its companions too. No browser and no laptop flag are set, hence "SANS OBJET" on those two
  // lines.
  Releves r;
  r.mesures = {{"firefox", 12, 12.4, 3.1}, {"Xorg", 900, 3.0, 0.8}};
  r.charge_totale_pct = 12.4;
  r.duree_echantillon = 8;
  r.ram_totale = 15.6;
  r.ram_libre_go = 7.85;
  r.pct_ram_libre = 50.0;
  r.jours_uptime = 3.5;
  r.nb_bridages = 0;
  r.nb_plantages = 0;
  r.disque_go = 52.4;
  r.disque_pct = 23.0;
  r.etat_sante_disque = "ok";
  r.nb_demarrage = 4;
  r.etat_paquets = "ok";
  r.attente.raison = RaisonSansPression::aucune;
  r.attente.processeur_some = 3.1;
  r.attente.disque_some = 1.2;
  return r;
}

using Controles = essais::EtatDeRun;

// One string per control makes a single vector comparison check the content, the order and the
// number of lines at once. Only the label and the measure follow the language; the key and the
// state are the same text in both.
std::vector<std::string> lignes_de(const std::vector<Controle>& controles) {
  std::vector<std::string> l;
  for (const auto& c : controles) l.push_back(c.cle + "|" + c.point + "|" + c.etat + "|" + c.mesure);
  return l;
}

TEST_F(Controles, MachineSaineEnAnglais) {
  fixer_langue_du_run(Langue::en);
  EXPECT_EQ(lignes_de(construire_controles(releves_sains(), {})),
            (std::vector<std::string>{
                "programmes|Runaway programs|OK|most active: firefox at 12.4% of one core",
                "memoire|Working memory (RAM)|OK|7.85 GB free out of 15.6 GB (50.0%)",
                "navigateur|Web browser|SANS OBJET|no browser open during the scan",
                "redemarrage|Restart|OK|on for 3.5 days",
                "chaleur|Overheating and slowdowns|OK|0 thermal-protection event(s) in 14 days",
                "arrets|Abnormal shutdowns|OK|0 abnormal shutdown(s) in 30 days",
                "disque_espace|Free disk space|OK|52.4 GB free (23.0%)",
                "disque_sante|Drive health|OK|no fault reported by SMART",
                "batterie|Battery|SANS OBJET|desktop computer (no battery detected)",
                "demarrage_auto|Programs launched at login|OK|4 active entry/entries",
                "duree_demarrage|Computer start-up|NON EVALUE|this system does not start with systemd: the "
                "start-up time is not known",
                "paquets|System package integrity|OK|no altered file detected",
                "charge_globale|Overall machine load|INFO|12.4% over the 8 seconds of measurement",
                "attente|Waiting time|OK|processor 3.1 %, memory 0.0 %, disk 1.2 %"}));
}

TEST_F(Controles, PortableAvecNavigateurEtAlertesEnFrancais) {
  Releves r = releves_sains();
  // An empty list of programs is a valid reading, not a failure: the line stays "OK" and says that
  // nothing notable was seen.
  r.mesures.clear();
  r.charge_totale_pct = 0.0;
  r.ram_totale = 0.0;
  r.ram_libre_go = 0.0;
  r.pct_ram_libre = 0.0;
  // Marks a percentage to be printed as a whole number: 0.0 becomes "0%" where it would otherwise
  // read "0.0%". `disque_pct_entier` does the same further down, turning 100.0 into "100%".
  r.pct_ram_entier = true;
  // The line shows memory in gigabytes of 1024: 3000 / 1024 = 2.93, printed "2.9 Go". The 20 is
  // already a percentage and is printed as given. Two browsers are listed, but the expected text
  // speaks of Brave alone.
  r.navigateurs = {{"brave", "Brave", "brave://settings/system", 3, 0, 3000, 20, "inactif"},
                   {"firefox", "Mozilla Firefox", "about:performance", 5, 2, 2000, 14, "actif"}};
  // The healthy readings hold a count of 0, so it is emptied along with raising the error flag.
  // The line must then give the reason in place of a number.
  r.nb_plantages.reset();
  r.plantages_erreur = true;
  r.raison_plantages = RaisonJournal::droits;
  r.nb_bridages = 6;
  r.etat_sante_disque = "non_evalue";
  r.disque_pct = 100.0;
  r.disque_pct_entier = true;
  r.portable = true;
  // The line prints both the wear and what remains: 100 - 23.0 = 77.0% of the original capacity.
  r.usure_batterie = 23.0;
  r.etat_paquets = "altere";
  r.nb_paquets_alteres = 4;
  // The R4, R6 and R7 findings each turn their own line to "ALERTE", and the drive's alert wins
  // over its "non_evalue" reading. The severity 1 finding leaves "programmes" at "OK". The
  // packages line is in alert with no finding at all, because its state comes from `etat_paquets`.
  const std::vector<Constat> constats = {constat(1, "R1-activite-normale"),
                                         constat(2, "R4-bridage-thermique"),
                                         constat(3, "R6-disque-sante"),
                                         constat(2, "R7-batterie-usee")};
  EXPECT_EQ(lignes_de(construire_controles(r, constats)),
            (std::vector<std::string>{
                "programmes|Programmes qui s'emballent|OK|aucun programme notable pendant la mesure",
                "memoire|Memoire vive|OK|0.0 Go libres sur 0.0 Go (0%)",
                // Below the threshold, without finding: the first browser still feeds the lines.
                "navigateur|Navigateur Internet|OK|Brave : 2.9 Go (20% de la memoire), 0 pages "
                "chargees",
                // Off, but no finding asks to turn it on: a word to know, not an alert.
                "eco_navigateur|Economie de memoire du navigateur|INFO|desactivee",
                "redemarrage|Redemarrage|OK|allume depuis 3.5 jours",
                "chaleur|Surchauffe et ralentissements|ALERTE|6 evenement(s) de protection "
                "thermique en 14 jours",
                "arrets|Arrets anormaux|NON EVALUE|arrêts non comptés : votre compte ne peut "
                "pas lire le journal du système (groupe adm) ; ajoutez-le au groupe adm, ou "
                "lancez l'analyse en administrateur",
                "disque_espace|Espace libre sur le disque|OK|52.4 Go libres (100%)",
                "disque_sante|Sante du disque|ALERTE|SMART",
                "batterie|Batterie|ALERTE|usure 23.0% (il reste 77.0% de la capacite d'origine)",
                "demarrage_auto|Programmes lances a l'ouverture de session|OK|4 entree(s) "
                "active(s)",
                "duree_demarrage|Démarrage de l'ordinateur|NON EVALUE|ce système ne démarre pas avec "
                "systemd : la durée du démarrage n'est pas connue",
                "paquets|Integrite des paquets systeme|ALERTE|4 fichier(s) altere(s)",
                "charge_globale|Charge globale de la machine|INFO|0.0% pendant les 8 secondes de "
                "mesure",
                "attente|Temps d'attente|OK|processeur 3.1 %, mémoire 0.0 %, disque 1.2 %"}));
}

TEST_F(Controles, CasLimitesDesLignes) {
  fixer_langue_du_run(Langue::en);
  Releves r = releves_sains();
  // The initialiser stops at the memory-saving state and leaves its origin at the default, which
  // gives the same "no profile found" text as `OrigineEco::sans_profil` in the test on origins.
  r.navigateurs = {{"chrome", "Google Chrome", "chrome://settings/performance", 9, 4, 5000, 33,
                    "inconnu"}};
  r.etat_sante_disque = "non_evalue";
  r.bridages_erreur = true;
  r.raison_bridages = RaisonJournal::incomplet;
  r.portable = true;
  r.etat_paquets = "non_evalue";
  // The nearly-empty battery finding does not turn an unmeasured wear into an alert.
  const auto c = construire_controles(r, {constat(2, "R10-navigateur-gourmand"),
                                          constat(3, "R7-batterie-usee")});
  // An open browser adds the "eco_navigateur" line at index 3, so there are 15 lines instead of 14
  // and each later one moves down by one: "chaleur" is at 5 here and at 4 without a browser. The
  // assertion is fatal because the indices below would otherwise read past a shorter list.
  ASSERT_EQ(c.size(), 15u);
  EXPECT_EQ(c[2].etat, "ALERTE");
  // The journal could not be read: no count of thermal events claimed.
  EXPECT_EQ(c[5].cle, "chaleur");
  EXPECT_EQ(c[5].etat, "NON EVALUE");
  EXPECT_EQ(c[5].mesure,
            "thermal events not counted: the system journal is only kept since the last start; "
            "create the folder /var/log/journal to keep it");
  // No profile was read: the setting is not known, never "OK".
  EXPECT_EQ(c[3].cle, "eco_navigateur");
  EXPECT_EQ(c[3].etat, "NON EVALUE");
  EXPECT_EQ(c[3].mesure, "no Google Chrome profile found in your home folder: setting not read");
  EXPECT_EQ(c[8].cle, "disque_sante");
  EXPECT_EQ(c[8].etat, "NON EVALUE");
  EXPECT_EQ(c[8].mesure, "SMART check not possible on this machine");
  EXPECT_EQ(c[9].etat, "NON EVALUE");
  // Neither the wear nor the current charge was set, so the charge shows as "?" rather than as a
  // made-up 0%.
  EXPECT_EQ(c[9].mesure, "wear detail unavailable (current charge: ?%)");
  EXPECT_EQ(c[12].etat, "NON EVALUE");
  EXPECT_EQ(c[12].mesure, "verification tool missing or check took too long");
}

// What could not be checked says why; what could not be read is counted, not hidden.
TEST_F(Controles, RaisonsEtFichiersIllisibles) {
  fixer_langue_du_run(Langue::fr);
  Releves r = releves_sains();
  r.etat_sante_disque = "non_evalue";
  // A reason supplied with the reading replaces the general sentence: without it, the same
  // "non_evalue" state gives the "SMART check not possible" text seen in the previous test.
  r.raison_sante_disque = "raison du disque";
  r.portable = true;
  r.charge_batterie = 57;
  r.etat_paquets = "non_evalue";
  r.raison_paquets = "raison des paquets";
  // Captures `r` by reference and rebuilds the list at each call, so the edits made between two
  // expectations are seen. "absente" is built as a std::string because both returns must deduce
  // the same type; it makes a missing line fail with a clear value.
  auto mesure = [&](std::string_view cle) {
    for (const auto& c : construire_controles(r, {}))
      if (c.cle == cle) return c.etat + "|" + c.mesure;
    return std::string("absente");
  };
  EXPECT_EQ(mesure("disque_sante"), "NON EVALUE|raison du disque");
  EXPECT_EQ(mesure("batterie"), "NON EVALUE|usure non mesurable : la batterie n'indique pas sa "
                                "capacité d'origine (charge actuelle : 57%)");
  EXPECT_EQ(mesure("paquets"), "NON EVALUE|raison des paquets");
  // `raison_paquets` is still filled from above, and the lines below must not show it: a reason
  // counts only while the state is "non_evalue". Unreadable files add a remark without changing
  // the state, so 13 of them leave the line at "OK".
  r.etat_paquets = "ok";
  r.nb_paquets_illisibles = 13;
  EXPECT_EQ(mesure("paquets"), "OK|aucun fichier altéré détecté ; 13 fichiers illisibles sans "
                               "droits administrateur non contrôlés");
  r.etat_paquets = "altere";
  r.nb_paquets_alteres = 2;
  // A count of 1 switches the remark to the singular, "1 fichier illisible", and a count of 0
  // drops it entirely.
  r.nb_paquets_illisibles = 1;
  EXPECT_EQ(mesure("paquets"), "ALERTE|2 fichier(s) altéré(s) ; 1 fichier illisible sans droits "
                               "administrateur non contrôlé");
  r.nb_paquets_illisibles = 0;
  EXPECT_EQ(mesure("paquets"), "ALERTE|2 fichier(s) altere(s)");
}

// A check cut at its time limit says how far it got, in either language, and claims
// nothing of the packages it did not reach.
TEST_F(Controles, VerificationInterrompueDitOuElleEnEst) {
  struct Cas {
    Langue langue;
    std::string etat;
    int alteres, illisibles;
    std::string attendu;
  };
  const Cas cas[] = {
      {Langue::fr, "non_evalue", 0, 0,
       "NON EVALUE|1\u00a0180 paquets sur 1\u00a0199 vérifiés, aucun fichier altéré"},
      {Langue::en, "non_evalue", 0, 0, "NON EVALUE|1,180 of 1,199 packages checked, no altered file"},
      {Langue::fr, "altere", 3, 0, "ALERTE|1\u00a0180 paquets sur 1\u00a0199 vérifiés, 3 fichier(s) altéré(s)"},
      {Langue::en, "altere", 3, 2,
       "ALERTE|1,180 of 1,199 packages checked, 3 altered file(s); 2 files unreadable without "
       "administrator rights, not checked"},
  };
  for (const auto& c : cas) {
    fixer_langue_du_run(c.langue);
    Releves r = releves_sains();
    r.etat_paquets = c.etat;
    r.nb_paquets_alteres = c.alteres;
    r.nb_paquets_illisibles = c.illisibles;
    // 1180 checked out of 1199 is what makes the run a partial one. The healthy readings set
    // neither count, which is why the other tests get the plain sentences.
    r.nb_paquets = 1199;
    r.nb_paquets_verifies = 1180;
    std::string obtenu = "absente";
    for (const auto& l : construire_controles(r, {}))
      if (l.cle == "paquets") obtenu = l.etat + "|" + l.mesure;
    EXPECT_EQ(obtenu, c.attendu);
  }
}

// The memory-saving line judges a state read in the profile or the version's
// own default, and says why it judged nothing otherwise.
TEST_F(Controles, EconomieDeMemoireSelonSonOrigine) {
  struct Cas {
    const char* cle;
    const char* eco;
    OrigineEco origine;
    const char* etat;
    const char* mesure;
  };
  // The state "actif" or "inactif" gives "OK" or "INFO" whether it was read in the profile or
  // comes from the version's default; the origin only changes the wording. With no usable state,
  // the origin supplies the reason for "NON EVALUE".
  for (const Cas& c : {
           Cas{"chrome", "actif", OrigineEco::profil, "OK", "on"},
           Cas{"chrome", "inactif", OrigineEco::profil, "INFO", "off"},
           Cas{"firefox", "inactif", OrigineEco::defaut, "INFO", "off: the default of Mozilla Firefox 128.5.1, never changed"},
           Cas{"firefox", "actif", OrigineEco::defaut, "OK", "on (Mozilla Firefox 128.5.1's default)"},
           Cas{"firefox", "inconnu", OrigineEco::defaut_inconnu, "NON EVALUE",
               "never changed, and this version of Mozilla Firefox does not say what it defaults to: check it in "
               "about:performance"},
           Cas{"firefox", "non_evalue", OrigineEco::sans_profil, "NON EVALUE",
               "no Mozilla Firefox profile found in your home folder: setting not read"},
           Cas{"firefox", "non_evalue", OrigineEco::illisible, "NON EVALUE",
               "your account cannot read Mozilla Firefox's settings file"},
           Cas{"chrome", "non_evalue", OrigineEco::trop_gros, "NON EVALUE", "settings file too large to be read"},
       }) {
    // Set inside the loop, not before it, because the end of each pass switches to French for the
    // browser line.
    fixer_langue_du_run(Langue::en);
    Releves r = releves_sains();
    MesureNavigateur m;
    m.cle = c.cle;
    // The std::string is needed for a comparison of the text: == between two `const char*` would
    // compare addresses.
    m.nom = std::string(c.cle) == "firefox" ? "Mozilla Firefox" : "Google Chrome";
    m.reglage = std::string(c.cle) == "firefox" ? "about:performance" : "chrome://settings/performance";
    m.nb_processus = 9;
    m.eco = c.eco;
    m.origine_eco = c.origine;
    // Given in every case, but it must show up only when the state comes from the version's
    // default, as in "the default of Mozilla Firefox 128.5.1".
    m.version = "128.5.1";
    r.navigateurs = {m};
    const auto lignes = construire_controles(r, {});
    ASSERT_EQ(lignes[3].cle, "eco_navigateur");
    EXPECT_EQ(lignes[3].etat, c.etat) << c.mesure;
    EXPECT_EQ(lignes[3].mesure, c.mesure);
    // Processes that could not be told apart are not called pages.
    r.navigateurs[0].pages_connues = false;
    // The version with pages is in the French laptop test, "0 pages chargees". Here the process
    // count of 9 takes its place, and the memory figures, never set, print as 0.0 and 0%.
    fixer_langue_du_run(Langue::fr);
    EXPECT_EQ(construire_controles(r, {})[2].mesure, m.nom + " : 0.0 Go (0% de la memoire), 9 processus");
  }
}

// The most active program is never a kernel thread, however busy.
TEST_F(Controles, LeProgrammeLePlusActifNEstPasUnFilDuNoyau) {
  fixer_langue_du_run(Langue::en);
  Releves r = releves_sains();
  // The last field marks a kernel thread. This one is both first in the list and busier, 80.0
  // against 30.0, so neither the list order nor the load can make the test pass by luck.
  MesureProcessus kswapd{"kswapd0", 120, 80.0, 10.0, true};
  MesureProcessus ffmpeg{"ffmpeg", 900, 30.0, 3.8};
  r.mesures = {kswapd, ffmpeg};
  EXPECT_EQ(construire_controles(r, {})[0].mesure, "most active: ffmpeg at 30.0% of one core");
  // With nothing but a kernel thread left, the line must read as if the list were empty, not fall
  // back on that thread.
  r.mesures = {kswapd};
  EXPECT_EQ(construire_controles(r, {})[0].mesure, "no notable program during the measurement");
}

// The load line says what the measure could not list: programs ended before
// its close, the one that started most of them, and the kernel's own work.
TEST_F(Controles, LaChargeDitCeQuiNEstPlusLa) {
  fixer_langue_du_run(Langue::en);
  struct Cas {
    double partis;
    std::string parent;
    std::vector<ActiviteNoyau> noyau;
    std::string attendu;
  };
  // The additions follow this sentence, so the cases state only what they add. The share of ended
  // programs is part of the 12.4% load and is capped by it: 30.0 prints as 12.4. The kernel's
  // figure is a share of one core and is not capped, so 23.5 stands. Of the two kernel entries,
  // only the first is named.
  const std::string base = "12.4% over the 8 seconds of measurement";
  const Cas cas[] = {
      {0.0, "", {}, base},
      {9.5, "", {}, base + ", 9.5% of it by programs that had already ended by its close"},
      {9.5, "make", {}, base + ", 9.5% of it by programs that had already ended by its close, started by « make »"},
      // Never more than the load itself.
      {30.0, "", {}, base + ", 12.4% of it by programs that had already ended by its close"},
      {0.0, "", {{TravailNoyau::disque, 23.5, "jbd2/sda1-8"}, {TravailNoyau::memoire, 11.0, "kswapd0"}},
       base + "; the system itself: writing to the disk (jbd2/sda1-8, 23.5% of one core)"},
      {0.0, "", {{TravailNoyau::peripherique, 15.0, "ksoftirqd/0"}},
       base + "; the system itself: answering a device or the network (ksoftirqd/0, 15.0% of one core)"},
  };
  for (const Cas& c : cas) {
    Releves r = releves_sains();
    r.part_terminee_pct = c.partis;
    r.parent_termines = c.parent;
    r.noyau = c.noyau;
    const auto lignes = construire_controles(r, {});
    // Looks the line up by key so that the test does not depend on its position. The fatal check
    // that follows keeps the end iterator from being dereferenced.
    const auto charge = std::find_if(lignes.begin(), lignes.end(), [](const auto& l) { return l.cle == "charge_globale"; });
    ASSERT_NE(charge, lignes.end());
    EXPECT_EQ(charge->etat, "INFO");
    EXPECT_EQ(charge->mesure, c.attendu);
  }
}

// Off is an alert only where a finding about that browser's memory stands
// behind the line; another browser's finding does not count.
TEST_F(Controles, EconomieCoupeeEnAlerteSeulementAvecSonConstat) {
  Releves r = releves_sains();
  MesureNavigateur m;
  m.cle = "firefox";
  m.nom = "Mozilla Firefox";
  m.eco = "inactif";
  m.origine_eco = OrigineEco::defaut;
  m.version = "128.5.1";
  r.navigateurs = {m};
  // The same rule is used for both browsers, so only the start of `technique`, "firefox" or
  // "chrome", tells whose memory the finding is about. The Chrome case has the higher severity, 3,
  // and still leaves the Firefox line at "INFO".
  const auto gourmand = [](const char* technique, int gravite) {
    Constat c = constat(gravite, "R10-navigateur-gourmand");
    c.technique = technique;
    return c;
  };
  const struct {
    std::vector<Constat> constats;
    const char* etat;
  } cas[] = {
      {{}, "INFO"},
      {{gourmand("firefox : 12 processus, 9 pages chargees, 3120 Mo = 40% de la RAM", 2)}, "ALERTE"},
      {{gourmand("chrome : 3 processus, 1 pages chargees, 3120 Mo = 40% de la RAM", 3)}, "INFO"},
  };
  for (const auto& c : cas) EXPECT_EQ(construire_controles(r, c.constats)[3].etat, c.etat) << c.constats.size();
}

TEST_F(Controles, ChaleurEtSanteDuDisqueSelonCeQuiAEteLu) {
  auto ligne = [](const Releves& r, const std::vector<Constat>& constats, const std::string& cle) {
    for (const auto& c : construire_controles(r, constats))
      if (c.cle == cle) return c.etat + "|" + c.mesure;
    return std::string("absente");
  };
  Releves r = releves_sains();
  // `nb_bridages` is still 0 from the healthy readings. The error flag must win over it, or an
  // unread journal would be shown as "0 events". The state and the text are worked out separately:
  // a finding can raise the alert while the text still says that nothing was counted.
  r.bridages_erreur = true;
  r.raison_bridages = RaisonJournal::echec;
  const std::string non_compte = "événements thermiques non comptés : le journal du système n'a "
                                 "pas pu être lu (erreur ou délai dépassé)";
  EXPECT_EQ(ligne(r, {}, "chaleur"), "NON EVALUE|" + non_compte);
  // A speed cap is found without the journal: the line is in alert all the same.
  EXPECT_EQ(ligne(r, {constat(2, "R4-frequence-basse")}, "chaleur"), "ALERTE|" + non_compte);
  // smartctl installed is not enough: "OK" only for a verdict.
  r.etat_sante_disque = "non_evalue";
  EXPECT_EQ(ligne(r, {}, "disque_sante"),
            "NON EVALUE|verification SMART impossible sur cette machine");
  r.etat_sante_disque = "ok";
  EXPECT_EQ(ligne(r, {}, "disque_sante"), "OK|aucun defaut signale par SMART");
  // A bad verdict comes with its finding here, and the measure shrinks to "SMART", the same text
  // as in the laptop test where the state was "non_evalue".
  r.etat_sante_disque = "degrade";
  EXPECT_EQ(ligne(r, {constat(3, "R6-disque-sante")}, "disque_sante"), "ALERTE|SMART");
}

// Without the journal, each line says which source counted and over which period, or
// why nothing did and what would let it.
TEST_F(Controles, ChaleurEtArretsSansLeJournal) {
  fixer_langue_du_run(Langue::en);
  auto ligne = [](const Releves& r, const std::string& cle) {
    for (const auto& c : construire_controles(r, {}))
      if (c.cle == cle) return c.etat + "|" + c.mesure;
    return std::string("absente");
  };
  Releves r = releves_sains();
  r.nb_bridages = 2;
  // Changes the period, not the count: the line drops "in 14 days" and gives the time since the
  // last start, taken from `jours_uptime`, 3.5. Two events without a finding remain "OK".
  r.bridages_depuis_demarrage = true;
  EXPECT_EQ(ligne(r, "chaleur"),
            "OK|2 thermal-protection event(s) since the last start, 3.5 days ago (processor "
            "counters)");
  r.nb_plantages = 1;
  // Being present is enough to name the login records as the source. With no start date inside,
  // the period remains the full 30 days.
  r.plantages_registre = PeriodeRegistre{};
  EXPECT_EQ(ligne(r, "arrets"), "OK|1 abnormal shutdown(s) in 30 days (login records)");
  // Records that begin inside the month: the date they begin.
  std::tm jour{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026, printed day
  // first as 03/12/2026 in English too. mktime reads local time; -1 lets it settle daylight
  // saving, and noon keeps an hour's shift from changing the day.
  jour.tm_year = 126;
  jour.tm_mon = 11;
  jour.tm_mday = 3;
  jour.tm_hour = 12;
  jour.tm_isdst = -1;
  r.plantages_registre->depuis_s = static_cast<long long>(std::mktime(&jour));
  EXPECT_EQ(ligne(r, "arrets"), "OK|1 abnormal shutdown(s) since 03/12/2026 (login records)");

  struct Cas {
    RaisonJournal raison;
    const char* texte;
  };
  for (const Cas& c : {Cas{RaisonJournal::absent, "this system has no systemd journal (journalctl missing)"},
                       Cas{RaisonJournal::droits, "your account cannot read the system journal (adm "
                                                  "group); add it to the adm group, or run the "
                                                  "analysis as administrator"},
                       Cas{RaisonJournal::echec, "the system journal could not be read (error or "
                                                 "time-out)"}}) {
    // Starts afresh for each reason, so the counter and login-record sources set above cannot
    // answer in place of the journal. Both lines must end with the same reason after their own
    // prefix.
    Releves sans = releves_sains();
    sans.bridages_erreur = true;
    sans.raison_bridages = c.raison;
    sans.plantages_erreur = true;
    sans.nb_plantages.reset();
    sans.raison_plantages = c.raison;
    EXPECT_EQ(ligne(sans, "chaleur"), std::string("NON EVALUE|thermal events not counted: ") + c.texte);
    EXPECT_EQ(ligne(sans, "arrets"), std::string("NON EVALUE|shutdowns not counted: ") + c.texte);
  }
}

// Which findings turn which line to "ALERTE" comes from the table the application
// shares: one finding of severity 2 must alert its own line and no other.
struct CasAlerte {
  // The finding's rule; the test always gives it severity 2. "R1-activite-normale" has no line
  // even so, which shows that the rule counts and not the severity alone.
  const char* regle;
  const char* cle;  // the one line in alert; empty: none
};

class AlerteParConstat : public essais::EtatDeRunParam<CasAlerte> {};

TEST_P(AlerteParConstat, UneSeuleLigne) {
  Releves r = releves_sains();
  // The browser and the measured wear are there so that their lines can go into alert: without a
  // wear figure the battery line stays "NON EVALUE" whatever the finding. Memory saving is
  // "actif", so its own line cannot add a second alert to the browser's.
  r.navigateurs = {{"firefox", "Mozilla Firefox", "about:performance", 5, 2, 2000, 14, "actif"}};
  r.portable = true;
  r.usure_batterie = 10.0;
  std::vector<std::string> en_alerte;
  for (const auto& c : construire_controles(r, {constat(2, GetParam().regle)}))
    if (c.etat == "ALERTE") en_alerte.push_back(c.cle);
  // Reads the first character to tell an empty key from a real one; an empty key expects an empty
  // list, not a list holding one empty string.
  EXPECT_EQ(en_alerte, *GetParam().cle ? std::vector<std::string>{GetParam().cle}
                                       : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Regles, AlerteParConstat,
    ::testing::Values(CasAlerte{"R1-processus-bloque", "programmes"},
                      CasAlerte{"R1-gros-consommateur", "programmes"},
                      CasAlerte{"R1-activite-normale", ""},
                      CasAlerte{"R2-compression-memoire", "memoire"},
                      CasAlerte{"R10-navigateur-gourmand", "navigateur"},
                      CasAlerte{"R3-uptime-eleve", "redemarrage"},
                      CasAlerte{"R4-frequence-basse", "chaleur"},
                      CasAlerte{"R9-refroidissement-physique", "chaleur"},
                      CasAlerte{"R5-plantages", "arrets"},
                      CasAlerte{"R6-disque-plein", "disque_espace"},
                      CasAlerte{"R6-disque-limite", "disque_espace"},
                      CasAlerte{"R6-disque-sante", "disque_sante"},
                      CasAlerte{"R7-batterie-usee", "batterie"},
                      CasAlerte{"R8-demarrage-charge", "demarrage_auto"},
                      // Its line follows the verification's own result.
                      CasAlerte{"R11-paquets-abimes", ""}),
    [](const auto& p) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so
      // "R6-disque-plein" becomes "R6_disque_plein". The names must also differ, so a rule can
      // appear only once in the table.
      std::string nom = p.param.regle;
      for (char& c : nom)
        if (c == '-') c = '_';
      return nom;
    });

TEST(ChargeTotale, SommeSurLesCoeurs) {
  EXPECT_EQ(charge_totale({}, 4), 0.0);
  // (100.0 + 24.4) / 4 = 31.1, the load of the whole machine and not of one core. EXPECT_EQ
  // compares doubles exactly, so a result a hair off 31.1 fails.
  EXPECT_EQ(charge_totale({{"a", 1, 100.0, 25.0}, {"b", 2, 24.4, 6.1}}, 4), 31.1);
  // A core count of 0 must still give a finite figure, here the program's own 50.0.
  EXPECT_EQ(charge_totale({{"a", 1, 50.0, 50.0}}, 0), 50.0);
}

TEST(TraitementEtScore, ComptesParReparationEtGravite) {
  const std::vector<Constat> constats = {
      constat(1, "R1-activite-normale"), constat(2, "R7-batterie-usee"),
      constat(3, "R7-batterie-usee"),    constat(3, "R6-disque-plein"),
      constat(2, "R12-inconnue"),        constat(2, "R10-navigateur-gourmand"),
      constat(3, "R12-inconnue")};
  // Findings of severity 1 are left out: seven go in, and 1 + 1 + 2 + 2 = 6 are counted. A rule
  // with no known repair is listed once per finding, so "R12-inconnue" appears twice. Comparing
  // the dump also fixes the order of the keys.
  EXPECT_EQ(traitement(constats).dump(),
            R"({"Auto":1,"Assistee":1,"Manuelle":2,"NonDefinie":2,)"
            R"("ReglesADefinir":["R12-inconnue","R12-inconnue"]})");
  // Counts by severity alone: three findings of 3, three of 2 and one of 1. The unknown rule
  // counts here like the others.
  EXPECT_EQ(score(constats).dump(), R"({"Problemes":3,"Vigilances":3,"Infos":1})");
  EXPECT_EQ(traitement({}).dump(),
            R"({"Auto":0,"Assistee":0,"Manuelle":0,"NonDefinie":0,"ReglesADefinir":[]})");
  EXPECT_EQ(score({}).dump(), R"({"Problemes":0,"Vigilances":0,"Infos":0})");
  const std::vector<Constat> seul = {constat(1, "R1-activite-normale")};
  EXPECT_EQ(score(seul).dump(), R"({"Problemes":0,"Vigilances":0,"Infos":1})");
  EXPECT_EQ(traitement(seul)["Auto"], 0);
}

class Rapport : public essais::EtatDeRun {
 protected:
  // The directories are declared before the variables that use their paths. Members are built in
  // declaration order and destroyed in reverse, so each path exists before it is put in the
  // environment, and the variables go first at the end.
  essais::DossierTemporaire arbre;
  essais::DossierTemporaire faux;
  essais::DossierTemporaire maison;
  essais::Variable racine_{"SORVANE_RACINE", arbre.texte()};
  // PATH points at a directory where the test puts nothing, so journalctl and smartctl are not
  // found even on a machine that has them.
  essais::Variable path_{"PATH", faux.texte()};
  essais::Variable home_{"HOME", maison.texte()};
};

std::vector<std::string> cles(const Document& objet) {
  std::vector<std::string> r;
  // Keys come in the document's own order, and the lists expected below are not alphabetical: the
  // document has to keep insertion order, and moving a key fails the test.
  for (const auto& [cle, valeur] : objet.items()) r.push_back(cle);
  return r;
}

TEST_F(Rapport, DocumentDUnOrdinateurFixeSansOutils) {
  // 302400 seconds / 86400 = 3.5 days, the value expected in "UptimeJours". No memory file is
  // written, hence a total of 0.0 further down.
  arbre.ecrire("proc/uptime", "302400.0 1.0\n");
  arbre.ecrire("proc/sys/kernel/osrelease", "6.1.0-28-amd64\n");
  arbre.ecrire("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  fixer_langue_du_run(Langue::en);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // A duration of 0 seconds keeps the test short and reappears in the "ATTENTE|0" line and in the
  // load line. Both streams are captured around this call alone.
  const Document d = construire_rapport(0);
  const std::string sortie = testing::internal::GetCapturedStdout();
  const std::string etapes = testing::internal::GetCapturedStderr();

  // The applications' list is a key of its own beside the processes': a reader of
  // the earlier documents finds every key it knew, in its place.
  EXPECT_EQ(cles(d), (std::vector<std::string>{"Machine", "Mesures", "Applications", "Systeme", "Constats",
                                               "Controles", "Produit", "Traitement", "Score"}));
  EXPECT_EQ(cles(d["Machine"]),
            (std::vector<std::string>{"NomPC", "Fabricant", "Modele", "EstPortable", "Processeur",
                                      "NbCoeurs", "RamTotaleGo", "AgeMachineAns", "Windows",
                                      "VersionOS", "DernierBoot", "UptimeJours", "Administrateur",
                                      "DateAnalyse"}));
  EXPECT_EQ(cles(d["Systeme"]),
            (std::vector<std::string>{"RamLibreGo", "PctRamLibre", "RedemarrageRequis",
                                      "Bridages14j", "Plantages30j", "DisqueLibrePct",
                                      "DisqueLibreGo", "UsureBatterie", "NbDemarrage",
                                      "ChargeTotalePct", "EtatPaquets", "PaquetsAlteres"}));
  const Document& m = d["Machine"];
  EXPECT_EQ(m["Fabricant"], "inconnu");
  EXPECT_EQ(m["EstPortable"], false);
  EXPECT_TRUE(m["AgeMachineAns"].is_null());
  EXPECT_EQ(m["Windows"], "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(m["VersionOS"], "6.1.0-28-amd64");
  EXPECT_EQ(m["UptimeJours"].dump(), "3.5");
  EXPECT_EQ(m["RamTotaleGo"].dump(), "0.0");
  EXPECT_EQ(d["Mesures"].dump(), "[]");
  const Document& s = d["Systeme"];
  EXPECT_EQ(s["PctRamLibre"].dump(), "0");  // the integer 0 when the total is unknown
  EXPECT_TRUE(s["Plantages30j"].is_null());
  EXPECT_TRUE(s["UsureBatterie"].is_null());
  EXPECT_EQ(s["Bridages14j"], 0);
  EXPECT_EQ(s["ChargeTotalePct"].dump(), "0.0");
  EXPECT_EQ(s["EtatPaquets"], "non_evalue");
  // No browser runs in this tree, so the "eco_navigateur" line is absent: 14 lines, and "chaleur"
  // sits at index 4.
  EXPECT_EQ(d["Controles"].size(), 14u);
  EXPECT_EQ(d["Controles"][4]["Etat"], "NON EVALUE");  // no journalctl: chaleur
  EXPECT_EQ(d["Controles"][5]["Etat"], "NON EVALUE");
  EXPECT_EQ(d["Controles"][7]["Etat"], "NON EVALUE");  // no smartctl
  EXPECT_EQ(d["Controles"][10]["Etat"], "NON EVALUE");  // no systemd: the start-up
  EXPECT_EQ(d["Controles"][12]["Mesure"], "0.0% over the 0 seconds of measurement");
  EXPECT_EQ(d["Produit"].dump(), R"({"Nom":"Sorvane","Editeur":"Kestrova"})");

  // One progress line per step, in order, the battery's on a desktop computer too,
  // whose battery step has no step line; the two long steps say how long they
  // take and what for.
  EXPECT_EQ(sortie,
            "PROGRES|1|13|Identifying the machine\n"
            "PROGRES|2|13|Active programs\n"
            "ATTENTE|0|measuring activity for 0 seconds\n"
            "PROGRES|3|13|Working memory (RAM)\n"
            "PROGRES|4|13|Web browser\n"
            "PROGRES|5|13|Restart required\n"
            "PROGRES|6|13|Thermal throttling\n"
            "PROGRES|7|13|Abnormal shutdowns\n"
            "PROGRES|8|13|Disk space\n"
            "PROGRES|9|13|Battery\n"
            "PROGRES|10|13|Startup programs\n"
            "PROGRES|11|13|Cooling\n"
            "PROGRES|12|13|Package integrity\n"
            "ATTENTE|20000|checking the files the packages installed\n"
            "PROGRES|13|13|Assembling the report\n");
  // These lines stay in French although the run is in English; only standard output follows the
  // language. There are 11 for 13 steps, since assembling the report has none either.
  EXPECT_EQ(etapes,
            "  ... Identification de la machine\n"
            "  ... Mesure de l'activite des programmes\n"
            "  ... Verification de la memoire\n"
            "  ... Verification des navigateurs Internet\n"
            "  ... Verification du besoin de redemarrage\n"
            "  ... Recherche de signes de surchauffe\n"
            "  ... Recherche d'arrets anormaux\n"
            "  ... Verification du disque\n"
            "  ... Inventaire des programmes lances a l'ouverture de session\n"
            "  ... Analyse croisee chaleur / charge de travail\n"
            "  ... Verification de l'integrite des paquets\n");
}

// Each step's work, seen on standard output after its progress line.
void travail(Analyse& a) {
  // Adds one control at each call and prints the new size, so the numbers 1, 2, 3 show that all
  // steps work on the same `Analyse`, in turn.
  a.controles.emplace_back();
  std::printf("travail %zu\n", a.controles.size());
}

using Etapes = essais::EtatDeRun;

TEST_F(Etapes, SeNumerotentSurLeNombreDeLignesDeLaTable) {
  fixer_langue_du_run(Langue::en);
  // The middle step has an empty first text: it prints nothing on standard error, yet it runs and
  // takes its number. The total comes from this table, so three rows print "1|3" to "3|3".
  const Etape etapes[] = {{"Premiere", "progres.identification", travail},
                          {"", "progres.batterie", travail},
                          {"Troisieme", "progres.bilan", travail}};
  Analyse a;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  derouler_etapes(etapes, a);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "  ... Premiere\n  ... Troisieme\n");
  EXPECT_EQ(sortie,
            "PROGRES|1|3|Identifying the machine\ntravail 1\n"
            "PROGRES|2|3|Battery\ntravail 2\n"
            "PROGRES|3|3|Assembling the report\ntravail 3\n");
  // The real table must hold as many steps as the "|13|" total expected in the report test; adding
  // a step means updating both.
  EXPECT_EQ(etapes_analyse().size(), 13u);
}

}  // namespace
