#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/registre_connexions.h"
#include "engine/regles_journal.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using essais::DossierTemporaire;
using essais::Variable;

// One present moment for every test: the same day always reads as the same second.
long long il_y_a(double jours) {
  static const long long maintenant = std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count();
  return maintenant - static_cast<long long>(jours * 86400);
}

// One record written by the C library itself, as init and login programs do.
void enregistrer(const std::string& fichier, short type, const char* utilisateur, const char* ligne,
                 long long instant, int pid = 0) {
  utmp u{};
  u.ut_type = type;
  u.ut_pid = pid;
  std::strncpy(u.ut_line, ligne, sizeof(u.ut_line));
  std::strncpy(u.ut_user, utilisateur, sizeof(u.ut_user));
  std::strncpy(u.ut_host, "6.1.0-28-amd64", sizeof(u.ut_host));
  u.ut_tv.tv_sec = static_cast<decltype(u.ut_tv.tv_sec)>(instant);
  // The C library writes only to a file that exists, as the system's own does.
  { std::ofstream(fichier, std::ios::app); }
  ::updwtmp(fichier.c_str(), &u);
}

// What systemd-update-utmp writes: "reboot" at the start, "runlevel" at each change
// (the level in the low byte of the process field), "shutdown" at a clean end.
void demarrage(const std::string& f, long long t) { enregistrer(f, BOOT_TIME, "reboot", "~", t); }
void niveau(const std::string& f, long long t, char n) {
  enregistrer(f, RUN_LVL, "runlevel", "~", t, n | ('5' << 8));
}
void arret(const std::string& f, long long t) { enregistrer(f, RUN_LVL, "shutdown", "~", t); }
void connexion(const std::string& f, long long t) {
  enregistrer(f, USER_PROCESS, "camille", "tty2", t, 1450);
}

TEST(RegistreConnexions, DemarragesEtFinsPropresCommeLast) {
  DossierTemporaire d;
  const std::string f = d.texte() + "/wtmp";
  // Left behind by the newest-first window: a start 40 days ago that crashed.
  demarrage(f, il_y_a(40));
  connexion(f, il_y_a(39.9));
  // Shut down cleanly.
  demarrage(f, il_y_a(20));
  niveau(f, il_y_a(20) + 20, '5');
  connexion(f, il_y_a(19.9));
  arret(f, il_y_a(19.5));
  // Crashed: logged in, then the next record is a start.
  demarrage(f, il_y_a(10));
  connexion(f, il_y_a(9.9));
  // Restarted by an older init: a change to run level 6, no "shutdown".
  demarrage(f, il_y_a(5));
  niveau(f, il_y_a(4.5), '6');
  // An old init's start record, without the "~" line.
  enregistrer(f, BOOT_TIME, "", "system boot", il_y_a(3));
  connexion(f, il_y_a(2.9));
  // The running start, after a crash of the one before.
  demarrage(f, il_y_a(0.1));
  connexion(f, il_y_a(0.05));

  const auto r = lire_registre(f);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->demarrages.size(), 6u);
  EXPECT_EQ(r->premier_s, il_y_a(40));
  EXPECT_EQ(r->demarrages[1].derniere_s, il_y_a(19.5));
  EXPECT_TRUE(r->demarrages[1].fin_propre);
  EXPECT_FALSE(r->demarrages[2].fin_propre);
  EXPECT_TRUE(r->demarrages[3].fin_propre);
  EXPECT_FALSE(r->demarrages[4].fin_propre);
  // 10 and 3 days ago; the 40-day-old one is outside the month, the running one not ended.
  EXPECT_EQ(compter_arrets_registre(*r, il_y_a(30)), 2);
  // A level change to 5 is no end.
  ReleveRegistre seul;
  seul.demarrages = {{il_y_a(2), il_y_a(2) + 20, false}, {il_y_a(1), il_y_a(1), false}};
  EXPECT_EQ(compter_arrets_registre(seul, il_y_a(30)), 1);
}

TEST(RegistreConnexions, CeQuiNEnEstPas) {
  DossierTemporaire d;
  const std::string f = d.texte() + "/wtmp";
  EXPECT_EQ(lire_registre(f), std::nullopt);  // missing
  d.ecrire("wtmp", "");
  EXPECT_EQ(lire_registre(f), std::nullopt);  // empty, as on a system that keeps none
  connexion(f, il_y_a(1));
  EXPECT_EQ(lire_registre(f), std::nullopt);  // logins but no start
  // A record cut short at the end is left out, the whole ones read.
  demarrage(f, il_y_a(0.5));
  { std::ofstream(f, std::ios::app) << "tronque"; }
  const auto r = lire_registre(f);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->demarrages.size(), 1u);
  // A folder or a fifo in its place is never read nor waited on.
  d.dossier("dossier");
  EXPECT_EQ(lire_registre(d.texte() + "/dossier"), std::nullopt);
  ASSERT_EQ(::mkfifo((d.texte() + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(lire_registre(d.texte() + "/fifo"), std::nullopt);
}

TEST(RegistreConnexions, UnGrosRegistreEstLuParLaFin) {
  DossierTemporaire d;
  const std::string f = d.texte() + "/wtmp";
  demarrage(f, il_y_a(400));
  // A busy server's logins, copies of one record the C library wrote, past the bound.
  const std::string modele = d.texte() + "/modele";
  connexion(modele, il_y_a(300));
  std::ifstream lu(modele, std::ios::binary);
  const std::string un((std::istreambuf_iterator<char>(lu)), std::istreambuf_iterator<char>());
  {
    std::ofstream flux(f, std::ios::binary | std::ios::app);
    for (std::size_t i = 0; i < TAILLE_MAX_REGISTRE / un.size(); ++i) flux << un;
  }
  demarrage(f, il_y_a(2));
  arret(f, il_y_a(1.5));
  demarrage(f, il_y_a(1));
  const auto r = lire_registre(f);
  ASSERT_TRUE(r.has_value());
  // The start of 400 days ago is beyond the window: the records read begin with logins.
  ASSERT_EQ(r->demarrages.size(), 2u);
  EXPECT_EQ(r->premier_s, il_y_a(300));
  EXPECT_TRUE(r->demarrages[0].fin_propre);
}

// The rule without the journal, on a fixture root.
class ArretsSansJournal : public essais::EtatDeRun {
 protected:
  DossierTemporaire arbre;
  DossierTemporaire faux;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable path_{"PATH", faux.texte()};
  std::string wtmp() const { return arbre.texte() + "/var/log/wtmp"; }
};

TEST_F(ArretsSansJournal, LeRegistreDesConnexionsCompte) {
  fixer_langue_du_run(Langue::en);
  arbre.dossier("var/log");
  for (double jours : {25.0, 12.0, 6.0}) {
    demarrage(wtmp(), il_y_a(jours));
    connexion(wtmp(), il_y_a(jours - 0.1));
  }
  arret(wtmp(), il_y_a(5.5));
  demarrage(wtmp(), il_y_a(0.2));
  const auto r = regle_arrets(std::nullopt, std::chrono::system_clock::now(), RaisonJournal::droits);
  EXPECT_EQ(r.nb_plantages, 2);
  EXPECT_FALSE(r.journal_illisible);
  EXPECT_EQ(r.raison, RaisonJournal::droits);
  ASSERT_TRUE(r.registre.has_value());
  // The records begin 25 days ago: the count says since when.
  ASSERT_TRUE(r.registre->depuis_s.has_value());
  EXPECT_EQ(*r.registre->depuis_s, il_y_a(25));
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].gravite, 2);
  EXPECT_TRUE(r.constats[0].explication.starts_with("2 unexpected shutdown(s) since "));
  EXPECT_TRUE(r.constats[0].explication.ends_with(" (login records)."));
}

TEST_F(ArretsSansJournal, UnMoisEntierOuRien) {
  fixer_langue_du_run(Langue::fr);
  arbre.dossier("var/log");
  demarrage(wtmp(), il_y_a(45));
  arret(wtmp(), il_y_a(44));
  for (double jours : {20.0, 15.0, 9.0}) demarrage(wtmp(), il_y_a(jours));
  demarrage(wtmp(), il_y_a(0.3));
  auto r = regle_arrets(std::nullopt, std::chrono::system_clock::now(), RaisonJournal::absent);
  EXPECT_EQ(r.nb_plantages, 3);
  ASSERT_TRUE(r.registre.has_value());
  EXPECT_EQ(r.registre->depuis_s, std::nullopt);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].gravite, 3);
  EXPECT_EQ(r.constats[0].explication,
            "3 arrêt(s) anormal(aux) au cours du dernier mois (démarrages sans arrêt propre dans le "
            "registre des connexions). Cela arrive souvent à cause d'une surchauffe ou d'un "
            "problème d'alimentation.");
  EXPECT_EQ(r.constats[0].technique, "wtmp : demarrages sans arret propre sur 30 j : 3");
  // Neither source: not counted, and why.
  ASSERT_EQ(::unlink(wtmp().c_str()), 0);
  r = regle_arrets(std::nullopt, std::chrono::system_clock::now(), RaisonJournal::absent);
  EXPECT_TRUE(r.journal_illisible);
  EXPECT_EQ(r.nb_plantages, std::nullopt);
  EXPECT_EQ(r.raison, RaisonJournal::absent);
}

}  // namespace
