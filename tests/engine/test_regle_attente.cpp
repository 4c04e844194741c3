#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assemblage.h"
#include "engine/regle_attente.h"
#include "engine/regle_attente_detail.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
using essais::DossierTemporaire;
using essais::Variable;

// The forms of this machine's own files (kernel 6.18): the processor's "full"
// line is all zeros at the top level; kernels before 5.13 write none.
constexpr char CPU_618[] =
    "some avg10=99.45 avg60=99.07 avg300=98.04 total=9040986190\n"
    "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";
constexpr char CPU_ANCIEN[] = "some avg10=1.20 avg60=0.80 avg300=0.35 total=123456\n";
constexpr char IO_618[] =
    "some avg10=0.46 avg60=2.19 avg300=1.00 total=102986586\n"
    "full avg10=0.00 avg60=0.00 avg300=0.00 total=50776575\n";
constexpr char CPU_STAT[] =
    "usage_usec 27731386410\nuser_usec 25142095944\nsystem_usec 2589290466\n"
    "nice_usec 3927573634\nnr_periods 0\nnr_throttled 0\nthrottled_usec 0\n";

TEST(Attente, LectureDesFichiersDuNoyau) {
  const auto cpu = _lire_compteurs_pression(CPU_618);
  ASSERT_TRUE(cpu);
  EXPECT_EQ(cpu->some_us, 9040986190LL);
  EXPECT_EQ(cpu->full_us, 0);
  const auto ancien = _lire_compteurs_pression(CPU_ANCIEN);
  ASSERT_TRUE(ancien);
  EXPECT_EQ(ancien->some_us, 123456);
  EXPECT_FALSE(ancien->full_us);
  EXPECT_EQ(_lire_compteurs_pression(IO_618)->full_us, 50776575);
  for (const char* abime : {"", "some avg10=0.00\n", "full avg10=0.00 total=5\n", "some total=-4\n",
                            "some avg10=0.00 total=12x\n", "\xff\xfe"})
    EXPECT_FALSE(_lire_compteurs_pression(abime)) << abime;

  EXPECT_EQ(_usage_processeur(CPU_STAT), 27731386410LL);
  EXPECT_FALSE(_usage_processeur("user_usec 5\n"));
  EXPECT_FALSE(_usage_processeur("usage_usec -5\n"));

  // io.stat: one line per device; a device with nothing done yet may list
  // only some of the keys.
  EXPECT_EQ(_octets_io_stat("8:16 rbytes=1459200 wbytes=314773504 rios=192 wios=353 dbytes=0 dios=0\n"
                            "259:0 rbytes=1000 wbytes=24 rios=1 wios=1 dbytes=0 dios=0\n"),
            1459200LL + 314773504LL + 1024LL);
  EXPECT_FALSE(_octets_io_stat(""));
  EXPECT_FALSE(_octets_io_stat("8:0 rios=3 wios=4\n"));
  EXPECT_EQ(_octets_io_stat("8:0 rbytes=x wbytes=7\n"), 7);
}

TEST(Attente, ApplicationDUneUnite) {
  const struct {
    const char* unite;
    const char* application;
  } cas[] = {
      {"app-gnome-firefox\\x2desr-4567.scope", "firefox-esr"},
      {"app-gnome-org.gnome.Terminal-2210.scope", "org.gnome.Terminal"},
      {"app-org.kde.dolphin@8c1e0ab7f7b84e3d9b1fa3c8d2a6e1f4.service", "org.kde.dolphin"},
      {"app-flatpak-org.mozilla.firefox-31337.scope", "org.mozilla.firefox"},
      {"app-firefox-1234.scope", "firefox"},
      {"app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-1950.scope", "org.gnome.Evolution-alarm-notify"},
      {"tracker-miner-fs-3.service", "tracker-miner-fs-3"},
      {"apt-daily-upgrade.service", "apt-daily-upgrade"},
      {"session-2.scope", "session-2"},
      {"app-gnome-bad\\x2g-7.scope", "bad\\x2g"},
  };
  for (const auto& c : cas) EXPECT_EQ(_application_de_unite(c.unite), c.application) << c.unite;
}

class AttenteArbre : public essais::EtatDeRun {
 protected:
  DossierTemporaire arbre;
  DossierTemporaire maison;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable home_{"HOME", maison.texte()};
  Variable donnees_{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(AttenteArbre, NomDeLApplicationParSonEntreeDeBureau) {
  arbre.ecrire("usr/share/applications/firefox-esr.desktop",
               "[Desktop Entry]\nName=Firefox ESR\nName[fr]=Firefox ESR (fr)\nExec=firefox-esr %u\n");
  maison.ecrire(".local/share/applications/mon-outil.desktop", "[Desktop Entry]\nName=Mon outil\nExec=x\n");
  EXPECT_EQ(_nom_pour_personne("firefox-esr"), "Firefox ESR (fr)");
  EXPECT_EQ(_nom_pour_personne("mon-outil"), "Mon outil");
  EXPECT_EQ(_nom_pour_personne("tracker-miner-fs-3"), "tracker-miner-fs-3");
  // An id is never a way out of the applications folders.
  arbre.ecrire("etc/secret.desktop", "[Desktop Entry]\nName=Secret\n");
  EXPECT_EQ(_nom_pour_personne("../../../etc/secret"), "../../../etc/secret");
  fixer_langue_du_run(Langue::en);
  EXPECT_EQ(_nom_pour_personne("firefox-esr"), "Firefox ESR");
}

TEST_F(AttenteArbre, SondesSurUnArbreDuNoyauEtDesGroupes) {
  EXPECT_FALSE(lire_pression().processeur);
  arbre.ecrire("proc/pressure/cpu", CPU_618);
  arbre.ecrire("proc/pressure/io", IO_618);
  const auto releve = lire_pression();
  EXPECT_TRUE(releve.processeur && releve.disque);
  EXPECT_FALSE(releve.memoire);

  const std::string uid = std::to_string(::geteuid());
  const std::string gestionnaire =
      "sys/fs/cgroup/user.slice/user-" + uid + ".slice/user@" + uid + ".service/";
  arbre.ecrire(gestionnaire + "app.slice/app-gnome-firefox\\x2desr-4567.scope/cpu.stat", CPU_STAT);
  arbre.ecrire(gestionnaire + "app.slice/app-gnome-firefox\\x2desr-4567.scope/memory.current", "1610612736\n");
  arbre.ecrire(gestionnaire + "app.slice/app-gnome\\x2dsession\\x2dmanager.slice/"
                              "gnome-session-manager@gnome.service/cpu.stat",
               "usage_usec 10\n");
  arbre.ecrire(gestionnaire + "session.slice/org.gnome.Shell@wayland.service/cpu.stat", "usage_usec 20\n");
  arbre.ecrire(gestionnaire + "app.slice/sans-compteurs.scope/memory.current", "5\n");
  arbre.ecrire("sys/fs/cgroup/system.slice/packagekit.service/cpu.stat", "usage_usec 30\n");
  arbre.ecrire("sys/fs/cgroup/system.slice/packagekit.service/io.stat", "8:0 rbytes=10 wbytes=20\n");
  const auto groupes = lire_groupes();
  std::vector<std::string> unites;
  for (const auto& g : groupes) unites.push_back(g.unite);
  EXPECT_EQ(unites, (std::vector<std::string>{"app-gnome-firefox\\x2desr-4567.scope",
                                              "gnome-session-manager@gnome.service",
                                              "org.gnome.Shell@wayland.service", "packagekit.service"}));
  EXPECT_EQ(groupes[0].memoire_octets, 1610612736LL);
  EXPECT_FALSE(groupes[0].octets_disque);
  EXPECT_EQ(groupes[3].octets_disque, 30);

  EXPECT_FALSE(pression_desactivee());
  arbre.ecrire("proc/cmdline", "BOOT_IMAGE=/vmlinuz root=/dev/sda1 ro quiet psi=0\n");
  EXPECT_TRUE(pression_desactivee());
}

CompteursPression p(long long some, std::optional<long long> full = std::nullopt) { return {some, full}; }

TEST(Attente, PartsDeLaFenetreEtActiviteParApplication) {
  const RelevePression avant{p(1'000'000, 0), p(0, 0), p(500'000, 100'000)};
  const RelevePression apres{p(5'000'000, 0), p(800'000, 400'000), p(2'500'000, 100'000)};
  const InstantaneGroupes groupes_avant{
      {"app-gnome-firefox\\x2desr-1.scope", 1'000'000, std::nullopt, 100},
      {"app-gnome-firefox\\x2desr-2.scope", 0, std::nullopt, 100},
      {"disparu.service", 50, std::nullopt, std::nullopt},
      {"packagekit.service", 0, 1000, std::nullopt},
  };
  const InstantaneGroupes groupes_apres{
      {"app-gnome-firefox\\x2desr-1.scope", 3'000'000, std::nullopt, 1000},
      {"app-gnome-firefox\\x2desr-2.scope", 1'500'000, std::nullopt, 2000},
      {"nouveau.service", 700'000, 4096, std::nullopt},
      {"packagekit.service", 100'000, 3000, std::nullopt},
  };
  const auto m = mesurer_attente(avant, apres, groupes_avant, groupes_apres, 8'000'000);
  EXPECT_EQ(m.raison, RaisonSansPression::aucune);
  EXPECT_DOUBLE_EQ(m.processeur_some, 50.0);
  EXPECT_DOUBLE_EQ(m.memoire_some, 10.0);
  EXPECT_DOUBLE_EQ(m.memoire_full, 5.0);
  EXPECT_DOUBLE_EQ(m.disque_some, 25.0);
  ASSERT_EQ(m.applications.size(), 3u);
  // Both Firefox windows are one application; a unit born during the wait did
  // all its work within it.
  EXPECT_EQ(m.applications[0].nom, "firefox-esr");
  EXPECT_DOUBLE_EQ(m.applications[0].processeur_s, 3.5);
  EXPECT_EQ(m.applications[0].memoire_octets, 3000);
  EXPECT_EQ(m.applications[1].nom, "nouveau");
  EXPECT_EQ(m.applications[1].octets_disque, 4096);
  EXPECT_EQ(m.applications[2].octets_disque, 2000);

  // Counters that went back (a reset) or a window longer than the counters
  // give no negative and no share above the whole.
  const auto bizarre = mesurer_attente(apres, avant, {}, {}, 8'000'000);
  EXPECT_DOUBLE_EQ(bizarre.processeur_some, 0.0);
  EXPECT_DOUBLE_EQ(mesurer_attente(avant, apres, {}, {}, 1'000).processeur_some, 100.0);

  // Without the processor's or the disk's file nothing is told; without the
  // memory file alone, memory reads 0.
  EXPECT_EQ(mesurer_attente({}, {}, {}, {}, 8'000'000).raison, RaisonSansPression::absente);
  EXPECT_EQ(mesurer_attente({p(0), std::nullopt, std::nullopt}, {p(1), std::nullopt, std::nullopt}, {}, {}, 8)
                .raison,
            RaisonSansPression::absente);
  const auto sans_memoire =
      mesurer_attente({p(0), std::nullopt, p(0)}, {p(4), std::nullopt, p(2)}, {}, {}, 8);
  EXPECT_EQ(sans_memoire.raison, RaisonSansPression::aucune);
  EXPECT_DOUBLE_EQ(sans_memoire.memoire_full, 0.0);
}

MesureAttente mesure(double cpu, double mem_full, double disque,
                     std::vector<ActiviteApplication> applications = {}) {
  MesureAttente m;
  m.raison = RaisonSansPression::aucune;
  m.processeur_some = cpu;
  m.memoire_some = mem_full;
  m.memoire_full = mem_full;
  m.disque_some = disque;
  m.applications = std::move(applications);
  return m;
}

std::vector<std::string> regles(const std::vector<Constat>& constats) {
  std::vector<std::string> r;
  for (const auto& c : constats) r.push_back(c.regle);
  return r;
}

struct CasAttente {
  const char* quoi;
  MesureAttente mesure;
  ContexteAttente contexte;
  std::vector<std::string> attendues;
};

class JugerAttente : public essais::EtatDeRunParam<CasAttente> {};

TEST_P(JugerAttente, SeuilsEtCausesDejaDites) {
  const auto& c = GetParam();
  EXPECT_EQ(regles(juger_attente(c.mesure, c.contexte)), c.attendues) << c.quoi;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerAttente,
    ::testing::Values(
        CasAttente{"calme", mesure(12.0, 0.0, 3.0), {}, {}},
        CasAttente{"juste sous les seuils", mesure(49.9, 9.9, 29.9), {}, {}},
        CasAttente{"aux seuils", mesure(50.0, 10.0, 30.0), {},
                   {"R12-memoire-bloquee", "R12-disque-attente", "R12-processeur-sature"}},
        CasAttente{"un programme emballe explique le processeur", mesure(97.0, 0.0, 0.0), {true, false}, {}},
        CasAttente{"la memoire saturee est deja dite", mesure(0.0, 40.0, 0.0), {false, true}, {}},
        CasAttente{"le disque n'a pas de cause dite ailleurs", mesure(97.0, 40.0, 31.0), {true, true},
                   {"R12-disque-attente"}},
        CasAttente{"rien de mesure", MesureAttente{}, {}, {}}));

TEST_F(AttenteArbre, TextesDesConstats) {
  arbre.ecrire("usr/share/applications/firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\nExec=x\n");
  auto m = mesure(80.0, 15.0, 45.0,
                  {{"firefox-esr", 6.25, std::nullopt, 3LL << 30},
                   {"tracker-miner-fs-3", 0.5, 512LL << 20, 100LL << 20},
                   {"packagekit", 0.1, 12LL << 20, std::nullopt}});
  m.disque_rotatif = true;
  const auto constats = juger_attente(m, {});
  ASSERT_EQ(constats.size(), 3u);
  EXPECT_EQ(constats[0].gravite, 3);
  EXPECT_EQ(constats[0].explication,
            "Pendant la mesure, tous vos programmes ont ete bloques 15.0 % du temps en attendant de la memoire : "
            "l'ordinateur manque de memoire vive. C'est Firefox ESR qui en occupe le plus (3.0 Go).");
  EXPECT_EQ(constats[1].gravite, 2);
  EXPECT_NE(constats[1].explication.find("tracker-miner-fs-3 qui l'a le plus lu et ecrit (512.0 Mo)"),
            std::string::npos);
  EXPECT_NE(constats[1].explication.find("disque dur a plateaux"), std::string::npos);
  EXPECT_NE(constats[1].action.find("SSD"), std::string::npos);
  EXPECT_NE(constats[2].explication.find("C'est Firefox ESR qui l'a le plus occupe (6.2 s"), std::string::npos);
  EXPECT_EQ(constats[2].technique, "processeur=80.0%, memoire_bloquee=15.0%, disque=45.0%, application=firefox-esr");

  // No application known: the sentence naming it is left out, nothing else.
  const auto seuls = juger_attente(mesure(80.0, 0.0, 45.0), {});
  ASSERT_EQ(seuls.size(), 2u);
  EXPECT_EQ(seuls[0].explication, "Pendant la mesure, des programmes ont attendu le disque 45.0 % du temps.");
  EXPECT_EQ(seuls[1].technique, "processeur=80.0%, memoire_bloquee=0.0%, disque=45.0%, application=?");

  fixer_langue_du_run(Langue::en);
  EXPECT_EQ(juger_attente(mesure(0.0, 0.0, 45.0), {})[0].titre, "Programs were waiting for the disk");
}

TEST(Attente, ContexteDesReglesPrecedentes) {
  const std::vector<Constat> calmes{{1, "R1-activite-normale", "", "", "", "", ""},
                                    {2, "R2-swap-actif", "", "", "", "", ""}};
  const auto c1 = contexte_attente(calmes);
  EXPECT_FALSE(c1.constat_processus);
  EXPECT_FALSE(c1.memoire_saturee);
  const auto c2 = contexte_attente({{2, "R1-gros-consommateur", "", "", "", "", ""},
                                    {3, "R2-memoire-saturee", "", "", "", "", ""}});
  EXPECT_TRUE(c2.constat_processus);
  EXPECT_TRUE(c2.memoire_saturee);
  // Another account's busy program and the kernel freeing memory explain the
  // waits as well.
  const auto c3 = contexte_attente({{2, "R1-autre-compte", "", "", "", "", ""},
                                    {2, "R2-memoire-recuperee", "", "", "", "", ""}});
  EXPECT_TRUE(c3.constat_processus);
  EXPECT_TRUE(c3.memoire_saturee);
}

class LigneAttente : public essais::EtatDeRun {};

TEST_F(LigneAttente, EtatEtMesureDeLaLigne) {
  const auto ligne = [](const MesureAttente& m) {
    Releves r;
    r.attente = m;
    const auto lignes = construire_controles(r, {});
    // After every other line: their order stays what readers know.
    EXPECT_EQ(lignes[lignes.size() - 2].cle, "charge_globale");
    return lignes.back();
  };
  const auto calme = ligne(mesure(12.5, 0.0, 3.0));
  EXPECT_EQ(calme.cle, "attente");
  EXPECT_EQ(calme.point, "Temps d'attente");
  EXPECT_EQ(calme.etat, "OK");
  EXPECT_EQ(calme.mesure, "processeur 12.5 %, mémoire 0.0 %, disque 3.0 %");
  // A wait another rule explains still alerts the line.
  EXPECT_EQ(ligne(mesure(97.0, 0.0, 0.0)).etat, "ALERTE");
  const auto absente = ligne(MesureAttente{});
  EXPECT_EQ(absente.etat, "NON EVALUE");
  EXPECT_EQ(absente.mesure, "le noyau de ce systeme ne fournit pas ces compteurs (/proc/pressure absent)");
  MesureAttente eteinte;
  eteinte.raison = RaisonSansPression::desactivee;
  EXPECT_EQ(ligne(eteinte).etat, "NON EVALUE");
  fixer_langue_du_run(Langue::en);
  const auto anglais = ligne(mesure(12.5, 0.0, 3.0));
  EXPECT_EQ(anglais.point, "Waiting time");
  EXPECT_EQ(anglais.mesure, "processor 12.5 %, memory 0.0 %, disk 3.0 %");
}

}  // namespace
