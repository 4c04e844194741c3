#include <gtest/gtest.h>

#include "engine/echantillon_detail.h"
#include "engine/regles_materiel.h"
#include "engine/regles_materiel_detail.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
using essais::DossierTemporaire;
using essais::Variable;
namespace fs = std::filesystem;

class Materiel : public essais::EtatDeRun {
 protected:
  DossierTemporaire arbre;
  DossierTemporaire faux;
  DossierTemporaire maison;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable path_{"PATH", faux.texte()};
  Variable home_{"HOME", maison.texte()};
  Variable bus_{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + faux.texte() + "/aucun-bus"};

};

// ---- R6 ----

constexpr unsigned long long GIO = 1024ULL * 1024 * 1024;

struct CasDisque {
  double pct;  // free share of a 100 GiB drive
  std::string etat_smart;
  std::vector<std::string> regles;
  double pct_libre;
};

class JugerDisque : public essais::EtatDeRunParam<CasDisque> {};

TEST_P(JugerDisque, Seuils) {
  const auto& c = GetParam();
  const EspaceDisque espace{100 * GIO, static_cast<unsigned long long>(c.pct * static_cast<double>(GIO))};
  const auto r = juger_disque(espace, c.etat_smart, "apt");
  std::vector<std::string> regles;
  for (const auto& k : r.constats) regles.push_back(k.regle);
  EXPECT_EQ(regles, c.regles);
  EXPECT_EQ(r.pct_libre, c.pct_libre);
  EXPECT_FALSE(r.pct_entier);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerDisque,
    ::testing::Values(CasDisque{9.4, "ok", {"R6-disque-plein"}, 9.0},
                      CasDisque{9.6, "ok", {"R6-disque-limite"}, 10.0},
                      CasDisque{17.4, "non_evalue", {"R6-disque-limite"}, 17.0},
                      CasDisque{17.6, "ok", {}, 18.0},
                      CasDisque{50.0, "degrade", {"R6-disque-sante"}, 50.0},
                      CasDisque{2.0, "degrade", {"R6-disque-plein", "R6-disque-sante"}, 2.0}));

using TextesDisque = essais::EtatDeRun;

TEST_F(TextesDisque, PleinSansGestionnaireEtSanteDegradee) {
  fixer_langue_du_run(Langue::en);
  const auto r = juger_disque({240 * GIO, static_cast<unsigned long long>(12.3 * GIO)}, "degrade",
                              std::nullopt);
  ASSERT_EQ(r.constats.size(), 2u);
  EXPECT_EQ(r.go_libres, 12.3);
  EXPECT_EQ(r.constats[0].titre, "Your drive is almost full");
  EXPECT_EQ(r.constats[0].explication,
            "Only 12.3 GB are free (5.0%) on the system partition. Below 10%, the system no longer "
            "has room to work and everything slows down.");
  EXPECT_EQ(r.constats[0].action,
            "Empty the trash, delete files you no longer need, or clear the package cache (le cache "
            "de votre gestionnaire de paquets).");
  EXPECT_EQ(r.constats[0].technique, "/ : 12.3 Go libres sur 240.0 Go (5.0%)");
  EXPECT_EQ(r.constats[1].explication,
            "The drive's self-test (SMART) is reporting a degraded state (SMART FAILED).");
  EXPECT_EQ(r.constats[1].technique, "smartctl -H : etat degrade");
}

TEST_F(TextesDisque, LimiteEnFrancais) {
  const auto r = juger_disque({100 * GIO, 15 * GIO}, "ok", "dnf");
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].explication,
            "Il reste 15.0 Go de libre (15.0%). Cela ne pose pas encore probleme, mais il vaut "
            "mieux faire de la place.");
  EXPECT_EQ(r.constats[0].technique, "/ : 15.0 Go libres (15.0%)");
}

TEST_F(TextesDisque, TailleNulleCentPourCentEntier) {
  const auto r = juger_disque({0, 0}, "ok", "apt");
  EXPECT_TRUE(r.pct_entier);
  EXPECT_EQ(r.pct_libre, 100.0);
  EXPECT_TRUE(r.constats.empty());
}

TEST(CommandeNettoyageCache, ParGestionnaire) {
  EXPECT_EQ(commande_nettoyage_cache("apt"), "sudo apt clean");
  EXPECT_EQ(commande_nettoyage_cache("dnf"), "sudo dnf clean all");
  EXPECT_EQ(commande_nettoyage_cache("pacman"), "sudo pacman -Scc");
  EXPECT_EQ(commande_nettoyage_cache("zypper"), "sudo zypper clean");
  EXPECT_EQ(commande_nettoyage_cache(std::nullopt), "le cache de votre gestionnaire de paquets");
}

TEST_F(Materiel, RegleDisqueMesureLeSystemeDeFichiers) {
  const auto r = regle_disque();
  EXPECT_GT(r.go_libres, 0.0);
  EXPECT_FALSE(r.pct_entier);
  EXPECT_EQ(r.etat_sante, "non_evalue");  // no smartctl
}

// ---- R7 ----

struct CasBatterie {
  Langue langue;
  ReleveBatterie releve;
  std::optional<double> usure;
  int gravite;  // 0: no finding
  const char* explication;
  const char* technique;
};

class JugerBatterie : public essais::EtatDeRunParam<CasBatterie> {};

TEST_P(JugerBatterie, Cas) {
  const auto& c = GetParam();
  fixer_langue_du_run(c.langue);
  const auto r = juger_batterie(c.releve);
  EXPECT_EQ(r.usure, c.usure);
  if (c.gravite == 0) {
    EXPECT_TRUE(r.constats.empty());
    return;
  }
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].regle, "R7-batterie-usee");
  EXPECT_EQ(r.constats[0].gravite, c.gravite);
  EXPECT_EQ(r.constats[0].explication, c.explication);
  EXPECT_EQ(r.constats[0].technique, c.technique);
}

ReleveBatterie releve(std::optional<long long> ef, std::optional<long long> cf,
                      std::optional<long long> efd, std::optional<long long> cfd,
                      std::optional<long long> capacite = std::nullopt, std::string statut = "") {
  return ReleveBatterie{ef, cf, efd, cfd, capacite, std::move(statut)};
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerBatterie,
    ::testing::Values(
        CasBatterie{Langue::en, releve(30000000, {}, 50000000, {}), 40.0, 2,
                    "It now only holds 60.0% of its original capacity.", "usure batterie : 40.0%"},
        CasBatterie{Langue::en, releve(30500000, {}, 50000000, {}), 39.0, 0, "", ""},
        // An energy value of 0 falls back on the charge files.
        CasBatterie{Langue::fr, releve(0, 2000, {}, 5000), 60.0, 2,
                    "Elle ne retient plus que 40.0% de sa capacite d'origine.",
                    "usure batterie : 60.0%"},
        CasBatterie{Langue::en, releve(55000000, {}, 50000000, {}), -10.0, 0, "", ""},
        CasBatterie{Langue::en, releve({}, {}, {}, {}, 4, "Discharging"), std::nullopt, 3,
                    "The system is reporting an abnormally low charge level (4%) and the wear "
                    "detail could not be measured -- a common sign of a battery nearing the end of "
                    "its life.",
                    "capacite actuelle 4%, statut Discharging, usure non mesurable"},
        CasBatterie{Langue::en, releve({}, {}, {}, {}, 4, "Charging"), std::nullopt, 0, "", ""},
        CasBatterie{Langue::en, releve({}, {}, {}, {}, 6, "Discharging"), std::nullopt, 0, "", ""},
        CasBatterie{Langue::fr, releve({}, {}, {}, {}, 5, ""), std::nullopt, 3,
                    "Le systeme signale un niveau de charge anormalement bas (5%) sans que le "
                    "detail d'usure ait pu etre mesure -- signe frequent d'une batterie en fin de "
                    "vie.",
                    "capacite actuelle 5%, statut , usure non mesurable"},
        // A measured wear never gives the nearly-empty finding.
        CasBatterie{Langue::en, releve(45, {}, 50, {}, 1, "Discharging"), 10.0, 0, "", ""}));

// Two batteries are judged as one: the sums of their capacities, in the unit
// both give; their charges averaged, charging when either is.
TEST(JugerBatteries, EnsembleDesBatteries) {
  struct Cas {
    const char* quoi;
    std::vector<ReleveBatterie> batteries;
    std::optional<double> usure;
    int gravite;
    const char* technique;
  };
  const Cas cas[] = {
      {"none", {}, std::nullopt, 0, ""},
      {"one, as before", {releve(30000000, {}, 50000000, {})}, 40.0, 2, "usure batterie : 40.0%"},
      // 45/50 and 15/50 apart would say 10% and 70%: together 40%.
      {"energy summed",
       {releve(45000000, {}, 50000000, {}), releve(15000000, {}, 50000000, {})},
       40.0,
       2,
       "usure batterie : 40.0%"},
      {"charge summed", {releve({}, 4000, {}, 5000), releve(0, 2000, 0, 2000)}, 14.0, 0, ""},
      // One counts energy, the other charge: no common unit, no wear.
      {"units differ",
       {releve(45, {}, 50, {}, 50), releve({}, 20, {}, 50, 50)},
       std::nullopt,
       0,
       ""},
      // The removable battery drained first, the internal one still full.
      {"one empty, one full",
       {releve({}, {}, {}, {}, 2, "Discharging"), releve({}, {}, {}, {}, 96, "Discharging")},
       std::nullopt,
       0,
       ""},
      {"both nearly empty",
       {releve({}, {}, {}, {}, 4, "Discharging"), releve({}, {}, {}, {}, 5, "Unknown")},
       std::nullopt,
       3,
       "capacite actuelle 4%, statut Discharging, usure non mesurable"},
      // Capacities past the type once summed stay at its bound: no wear, no overflow.
      {"sum past the type",
       {releve(9223372036854775807LL, {}, 9223372036854775807LL, {}),
        releve(9223372036854775807LL, {}, 9223372036854775807LL, {})},
       0.0,
       0,
       ""},
      {"either charging",
       {releve({}, {}, {}, {}, 3, "Discharging"), releve({}, {}, {}, {}, 3, "Charging")},
       std::nullopt,
       0,
       ""},
  };
  for (const Cas& c : cas) {
    const auto r = juger_batteries(c.batteries);
    EXPECT_EQ(r.usure, c.usure) << c.quoi;
    if (c.gravite == 0) {
      EXPECT_TRUE(r.constats.empty()) << c.quoi;
      continue;
    }
    ASSERT_EQ(r.constats.size(), 1u) << c.quoi;
    EXPECT_EQ(r.constats[0].gravite, c.gravite) << c.quoi;
    EXPECT_EQ(r.constats[0].technique, c.technique) << c.quoi;
  }
}

TEST_F(Materiel, BatterieSurUnOrdinateurFixe) {
  arbre.ecrire("sys/class/power_supply/AC/online", "1");
  arbre.ecrire("sys/class/power_supply/AC/type", "Mains");
  // An empty battery slot, as desktops and virtual machines declare one, and a
  // wireless mouse nearly out of charge: neither is the computer's.
  arbre.ecrire("sys/class/power_supply/BAT0/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/BAT0/present", "0\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/scope", "Device\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/present", "1\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/capacity", "3\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/status", "Discharging\n");
  testing::internal::CaptureStderr();
  const auto r = regle_batterie();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no step line on a desktop
  EXPECT_EQ(r.usure, std::nullopt);
  EXPECT_TRUE(r.constats.empty());
}

TEST_F(Materiel, BatterieLueDansLArbre) {
  arbre.ecrire("sys/class/power_supply/BAT0/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/BAT0/charge_full", "3000000\n");
  arbre.ecrire("sys/class/power_supply/BAT0/charge_full_design", "5000000\n");
  arbre.ecrire("sys/class/power_supply/BAT0/energy_full", "\n");
  arbre.ecrire("sys/class/power_supply/BAT0/status", "Discharging\n");
  testing::internal::CaptureStderr();
  const auto r = regle_batterie();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "  ... Verification de la batterie\n");
  EXPECT_EQ(r.usure, 40.0);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].gravite, 2);
}

TEST_F(Materiel, DeuxBatteriesLuesDansLArbre) {
  for (const auto& [nom, pleine] : {std::pair{"BAT1", "15000000"}, std::pair{"BAT0", "45000000"}}) {
    const std::string d = std::string("sys/class/power_supply/") + nom + "/";
    arbre.ecrire(d + "type", "Battery\n");
    arbre.ecrire(d + "present", "1\n");
    arbre.ecrire(d + "energy_full", pleine);
    arbre.ecrire(d + "energy_full_design", "50000000\n");
  }
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/scope", "Device\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/energy_full", "1\n");
  arbre.ecrire("sys/class/power_supply/hidpp_battery_0/energy_full_design", "100\n");
  testing::internal::CaptureStderr();
  const auto r = regle_batterie();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.usure, 40.0);
}

TEST_F(Materiel, BatterieSansFichierDeCapacite) {
  arbre.ecrire("sys/class/power_supply/BAT1/type", "Battery");
  arbre.ecrire("sys/class/power_supply/BAT1/capacity", "4");
  arbre.ecrire("sys/class/power_supply/BAT1/status", "Not charging");
  testing::internal::CaptureStderr();
  const auto r = regle_batterie();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.usure, std::nullopt);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].gravite, 3);
  EXPECT_EQ(r.constats[0].technique, "capacite actuelle 4%, statut Not charging, usure non mesurable");
}

// ---- R8 ----

// The rule counts through the shared autostart reading, in this session's
// context: the root's system folders, the user's folder, the current desktop.
TEST_F(Materiel, CompteLesProgrammesLancesALaSession) {
  Variable config("XDG_CONFIG_HOME", std::nullopt);
  Variable dirs("XDG_CONFIG_DIRS", std::nullopt);
  Variable bureau("XDG_CURRENT_DESKTOP", "XFCE");
  EXPECT_EQ(regle_demarrage_auto().nb_demarrage, 0);
  const std::string entree = "[Desktop Entry]\nType=Application\nExec=";
  for (int i = 0; i < 5; ++i)
    arbre.ecrire("etc/xdg/autostart/sys" + std::to_string(i) + ".desktop",
                 entree + "sys" + std::to_string(i) + "\n");
  // Parts of the desktop, an entry for another desktop, a program not installed.
  arbre.ecrire("etc/xdg/autostart/nm-applet.desktop", entree + "nm-applet\n");
  arbre.ecrire("etc/xdg/autostart/xfsettingsd.desktop", entree + "xfsettingsd\nOnlyShowIn=XFCE;\n");
  arbre.ecrire("etc/xdg/autostart/gsd.desktop",
               entree + "/usr/libexec/gsd-power\nX-GNOME-Autostart-Phase=Initialization\n");
  arbre.ecrire("etc/xdg/autostart/kde.desktop", entree + "kde\nOnlyShowIn=KDE;\n");
  arbre.ecrire("etc/xdg/autostart/essai.desktop", entree + "essai\nTryExec=essai\n");
  // The user's entry hides the system one of the same name, in both directions.
  arbre.ecrire("etc/xdg/autostart/remplacee.desktop", entree + "remplacee\n");
  maison.ecrire(".config/autostart/remplacee.desktop", "[Desktop Entry]\nHidden=true\n");
  arbre.ecrire("etc/xdg/autostart/reactivee.desktop",
               entree + "r\nX-GNOME-Autostart-enabled=false\n");
  maison.ecrire(".config/autostart/reactivee.desktop", entree + "r\n");
  maison.ecrire(".config/autostart/perso.desktop", entree + "perso\n");
  EXPECT_EQ(regle_demarrage_auto().nb_demarrage, 7);  // sys0..sys4, reactivee, perso
  EXPECT_TRUE(regle_demarrage_auto().constats.empty());
  // TryExec is looked for below the root, in the standard folders.
  arbre.ecrire("usr/bin/essai", "");
  essais::fs::permissions(arbre.chemin() / "usr/bin/essai", essais::fs::perms::owner_all);
  const auto huit = regle_demarrage_auto();
  EXPECT_EQ(huit.nb_demarrage, 8);
  ASSERT_EQ(huit.constats.size(), 1u);
  EXPECT_EQ(huit.constats[0].technique, "autostart XDG + unites systemd --user actives : 8");
  // The user's folder moves with XDG_CONFIG_HOME: remplacee back, reactivee off, no perso.
  Variable ailleurs("XDG_CONFIG_HOME", maison.texte() + "/ailleurs");
  EXPECT_EQ(regle_demarrage_auto().nb_demarrage, 7);
}

// Without a desktop named by the environment, the session's shell tells it:
// read from the sampling's second snapshot as from a walk of /proc.
TEST_F(Materiel, LeBureauDeLaCoquilleSansEnvironnement) {
  Variable bureau("XDG_CURRENT_DESKTOP", std::nullopt);
  Variable session("XDG_SESSION_DESKTOP", std::nullopt);
  Variable desktop("DESKTOP_SESSION", std::nullopt);
  Variable sudo("SUDO_UID", std::nullopt);
  const std::string entree = "[Desktop Entry]\nType=Application\nExec=";
  arbre.ecrire("etc/xdg/autostart/kde.desktop", entree + "kde\nOnlyShowIn=KDE;\n");
  arbre.ecrire("etc/xdg/autostart/xfce.desktop", entree + "xfce\nOnlyShowIn=XFCE;\n");
  struct Cas {
    const char* nom;
    const char* programme;
    bool autre_compte;
    int attendu;
  };
  int pid = 100;
  // No desktop known: both entries count; KDE's shell: only KDE's.
  for (const Cas& c : {Cas{"bash", "/usr/bin/bash", false, 2}, Cas{"plasmashell", "/usr/bin/plasmashell", false, 1},
                       Cas{"plasmashell", "/tmp/plasmashell", false, 2},
                       Cas{"plasmashell", "/usr/bin/plasmashell", true, 2}}) {
    if (c.autre_compte && ::geteuid() != 0) continue;
    const std::string d = "proc/" + std::to_string(++pid);
    arbre.ecrire(d + "/stat", std::to_string(pid) + " (" + c.nom + ") S 1 1 1 0 -1 4194560 0 0 0 0 1 1 0 0 20 0 1 "
                                 "0 100 1000 10 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n");
    arbre.ecrire(d + "/comm", std::string(c.nom) + "\n");
    fs::create_symlink(c.programme, arbre.chemin() / d / "exe");
    if (c.autre_compte) {
      ASSERT_EQ(::chown((arbre.chemin() / d).c_str(), 1000, 1000), 0);
    }
    const auto vus = _echantillon_cpu(arbre.texte() + "/proc", {.details = true});
    EXPECT_EQ(regle_demarrage_auto().nb_demarrage, c.attendu) << c.nom << " " << c.programme;
    EXPECT_EQ(regle_demarrage_auto(&vus).nb_demarrage, c.attendu) << c.nom << " " << c.programme;
    fs::remove_all(arbre.chemin() / d);
  }
}

TEST_F(Materiel, TextesDemarrage) {
  fixer_langue_du_run(Langue::en);
  const auto c = juger_demarrage_auto(12);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].explication,
            "12 program(s)/service(s) start automatically with your session. They use up memory "
            "and slow down login.");
}

// ---- R9 ----

struct CasR9 {
  int bridages;
  std::optional<int> plantages;
  double charge;
  std::optional<double> age;
  std::vector<Constat> anterieurs;
  int gravite;  // 0: no finding
  const char* technique;
};

class JugerRefroidissement : public essais::EtatDeRunParam<CasR9> {};

TEST_P(JugerRefroidissement, Cas) {
  const auto& c = GetParam();
  const auto r = juger_refroidissement(c.bridages, c.plantages, c.charge, c.age, c.anterieurs);
  if (c.gravite == 0) {
    EXPECT_TRUE(r.empty());
    return;
  }
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].regle, "R9-refroidissement-physique");
  EXPECT_EQ(r[0].gravite, c.gravite);
  EXPECT_EQ(r[0].technique, c.technique);
}

const Constat BLOQUE{3, "R1-processus-bloque", "", "", "", "", ""};
const Constat GROS{2, "R1-gros-consommateur", "", "", "", "", ""};

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerRefroidissement,
    ::testing::Values(
        CasR9{3, 0, 10.0, 6.5, {}, 2, "bridages=3, plantages=0, charge=10.0%, age=6.5"},
        CasR9{3, 2, 10.0, std::nullopt, {}, 3, "bridages=3, plantages=2, charge=10.0%, age=?"},
        CasR9{0, 2, 5.0, 1.0, {GROS}, 3, "bridages=0, plantages=2, charge=5.0%, age=1.0"},
        CasR9{5, std::nullopt, 24.9, std::nullopt, {}, 2,
              "bridages=5, plantages=?, charge=24.9%, age=?"},
        CasR9{3, 0, 25.0, 6.5, {}, 0, ""},
        CasR9{2, 1, 0.0, 6.5, {}, 0, ""},
        CasR9{9, 9, 0.0, 6.5, {BLOQUE}, 0, ""}));

using TextesRefroidissement = essais::EtatDeRun;

TEST_F(TextesRefroidissement, LaPreuveCiteToujoursLesBridages) {
  fixer_langue_du_run(Langue::en);
  auto r = juger_refroidissement(3, 0, 10.0, std::nullopt, {});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].explication,
            "Your computer is showing signs of overheating (3 thermal-protection event(s) over 14 "
            "days). Yet no program is using an unusual amount right now: the load is only 10.0%. "
            "When a machine heats up while doing almost nothing, the cause is mechanical, not "
            "software.");
  fixer_langue_du_run(Langue::fr);
  r = juger_refroidissement(0, 2, 3.0, std::nullopt, {});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].explication.rfind("Votre ordinateur montre des signes de surchauffe (0 "
                                   "evenement(s) de protection thermique sur 14 jours).",
                                   0),
            0u);
}

// ---- R11 ----

// What each checker prints, captured from the real tools on a scratch root with a
// changed program, an edited configuration file and a deleted documentation file.
struct CasAlteres {
  const char* nom;
  const char* outil;
  ResultatCommande resultat;
  int alteres;
  int illisibles = 0;
};

class CompterAlteres : public ::testing::TestWithParam<CasAlteres> {};

TEST_P(CompterAlteres, Cas) {
  const DecomptePaquets d = _compter_alteres(GetParam().outil, GetParam().resultat);
  EXPECT_EQ(d.alteres, GetParam().alteres);
  EXPECT_EQ(d.illisibles, GetParam().illisibles);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CompterAlteres,
    ::testing::Values(
        // debsums -c: changed files on standard output, missing ones on standard error.
        CasAlteres{"debsums",
                   "debsums",
                   {2, "/usr/bin/sorvane-essai\n",
                    "debsums: missing file /usr/share/doc/sorvane-essai/LISEZMOI (from "
                    "sorvane-essai package)\n"},
                   2},
        CasAlteres{"debsums_sain", "debsums", {0, "", ""}, 0},
        // A user may not read every file: not a damaged one.
        CasAlteres{"debsums_illisible",
                   "debsums",
                   {2, "",
                    "debsums: can't open sudo file /usr/lib/sudo/sudoers.so (Permission denied)\n"},
                   0, 1},
        // rpm -Va --noconfig: nine test marks or "missing", the kind, the path.
        CasAlteres{"rpm",
                   "rpm",
                   {1,
                    "S.5......    /usr/bin/sorvane-essai\n"
                    "missing   d /usr/share/doc/sorvane-essai/LISEZMOI\n",
                    ""},
                   2},
        CasAlteres{"rpm_configuration_et_fantome",
                   "rpm",
                   {1,
                    "..5......  c /etc/sorvane-essai.conf\n"
                    ".M.......  g /var/log/lastlog\n"
                    "SM5....T.    /usr/bin/x\n",
                    ""},
                   1},
        // "?": rpm could not read the file, it found no difference.
        CasAlteres{"rpm_illisible",
                   "rpm",
                   {1, "..?......    /usr/bin/sudo\nUnsatisfied dependencies for x-1.0-1:\n", ""},
                   0, 1},
        CasAlteres{"rpm_illisible_et_change", "rpm", {1, "SM?..UG..    /usr/bin/sudo\n", ""}, 1},
        // pacman -Qkk: edited backup files on standard output, not counted; every
        // difference of a file on standard error, the file counted once.
        CasAlteres{
            "pacman",
            "pacman",
            {1,
             "backup file: sorvane-essai: /etc/sorvane-essai.conf (Modification time mismatch)\n"
             "backup file: sorvane-essai: /etc/sorvane-essai.conf (MD5 checksum mismatch)\n"
             "sorvane-essai: 9 total files, 2 altered files\n",
             "warning: sorvane-essai: /usr/bin/sorvane-essai (Modification time mismatch)\n"
             "warning: sorvane-essai: /usr/bin/sorvane-essai (Size mismatch)\n"
             "warning: sorvane-essai: /usr/bin/sorvane-essai (MD5 checksum mismatch)\n"
             "warning: sorvane-essai: /usr/bin/sorvane-essai (SHA256 checksum mismatch)\n"
             "warning: sorvane-essai: /usr/share/doc/sorvane-essai/LISEZMOI (No such file or "
             "directory)\n"},
            2},
        CasAlteres{"pacman_sain", "pacman", {0, "bash: 123 total files, 0 altered files\n", ""}, 0},
        // Run by a user: files in closed folders, files closed to them.
        CasAlteres{"pacman_illisible",
                   "pacman",
                   {1, "polkit: 120 total files, 2 altered files\n",
                    "warning: polkit: /usr/share/polkit-1/rules.d/50-default.rules (Permission "
                    "denied)\n"
                    "warning: sudo: /usr/bin/sudo (failed to calculate MD5 checksum)\n"
                    "warning: sudo: /usr/bin/sudo (failed to calculate SHA256 checksum)\n"
                    "warning: sudo: /usr/bin/sudo (Permissions mismatch)\n"
                    "warning: pas une ligne de fichier\n"},
                   1, 1},
        // dpkg --verify, as root: a changed program, an edited configuration file (not
        // counted) and a deleted documentation file.
        CasAlteres{"dpkg",
                   "dpkg",
                   {0,
                    "??5?????? c /etc/sorvane-essai.conf\n"
                    "??5??????   /usr/bin/sorvane-essai\n"
                    "missing     /usr/share/doc/sorvane-essai/LISEZMOI\n",
                    ""},
                   2},
        CasAlteres{"dpkg_sain", "dpkg", {0, "", ""}, 0},
        // As a user: a file closed to them gets no mark at all, one in a closed
        // folder is "missing" with the reason; a closed configuration file is not
        // checked either way.
        CasAlteres{"dpkg_illisible",
                   "dpkg",
                   {0,
                    "?????????   /usr/bin/sorvane-essai\n"
                    "????????? c /etc/default/cacerts\n"
                    "missing     /usr/share/polkit-1/rules.d/50-default.rules (Permission denied)\n"
                    "missing   c /etc/debuginfod/elfutils.urls\n"
                    "??5??????   /usr/lib/node_modules/npm/bin/npm.ps1\n"
                    "dpkg: warning: pas une ligne de fichier\n",
                    "dpkg: warning: failed to open configuration file '/x/.dpkg.cfg' for reading: "
                    "Permission denied\n"},
                   1, 2}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST_F(Materiel, ChoixDeLaVerification) {
  EXPECT_EQ(choisir_verification("apt"), std::nullopt);  // neither dpkg nor debsums
  // Without dpkg to ask, debsums.
  faux.script("debsums", "exit 0");
  EXPECT_EQ(choisir_verification("apt")->commande, (std::vector<std::string>{"debsums", "-c"}));
  // dpkg first, debsums installed or not; it checks the fixture root's database.
  const fs::path dpkg = faux.script("dpkg", "exit 0");
  for (const char* debsums : {"debsums", "debsums-absent"}) {
    if (std::string(debsums) != "debsums") fs::remove(faux.chemin() / "debsums");
    const auto v = choisir_verification("apt");
    ASSERT_TRUE(v.has_value()) << debsums;
    EXPECT_EQ(v->commande, (std::vector<std::string>{dpkg.string(), "--root=" + arbre.texte(),
                                                     "--verify-format=rpm", "--verify"}));
    EXPECT_EQ(v->reinstallation, "sudo apt install --reinstall <paquet>");
  }
  faux.script("rpm", "exit 0");
  faux.script("pacman", "exit 0");
  EXPECT_EQ(choisir_verification("dnf")->commande,
            (std::vector<std::string>{"rpm", "-Va", "--nodeps", "--noscripts", "--noconfig",
                                      "--noghost"}));
  EXPECT_EQ(choisir_verification("pacman")->commande,
            (std::vector<std::string>{"pacman", "-Qkk"}));
  EXPECT_EQ(choisir_verification("pacman")->reinstallation, "sudo pacman -S <paquet>");
  EXPECT_EQ(choisir_verification("zypper"), std::nullopt);
  EXPECT_EQ(choisir_verification(std::nullopt), std::nullopt);
}

TEST(ProgrammeSysteme, DossiersDeRootSeulement) {
  essais::DossierTemporaire faux;
  faux.script("dpkg", "exit 0");
  essais::Variable path{"PATH", faux.texte()};
  const auto dpkg = programme_systeme("dpkg");
  if (dpkg) {
    EXPECT_EQ(dpkg->rfind("/usr/", 0), 0u) << *dpkg;  // never the PATH's
  }
  EXPECT_EQ(programme_systeme("../bin/sh"), std::nullopt);
  EXPECT_EQ(programme_systeme(""), std::nullopt);
  EXPECT_EQ(programme_systeme("sorvane-programme-absent"), std::nullopt);
}

TEST_F(Materiel, RaisonsSansVerification) {
  fixer_langue_du_run(Langue::en);
  auto raison = [] { return regle_paquets().raison; };
  EXPECT_EQ(raison(), "no supported package manager (apt, dnf or pacman) on this system");
  faux.script("zypper", "exit 0");
  EXPECT_EQ(raison(), "no supported package manager (apt, dnf or pacman) on this system");
  faux.script("dnf", "exit 0");
  EXPECT_EQ(raison(), "Install the rpm package to check the packages' files");
  faux.script("rpm", "exec /bin/sleep 30");
  // Cut at the run's time budget (here 1 s) as at its own 60 s.
  fixer_budget_commandes(1);
  EXPECT_EQ(raison(), "Check took too long, stopped after 1 s");
  EXPECT_EQ(raison(), "check not started: the time allowed for the scan's commands had run out");
  fixer_budget_commandes(BUDGET_COMMANDES);
  faux.script("rpm", "exit 0");
  fs::permissions(faux.chemin() / "rpm", fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_EQ(raison(), "Install the rpm package to check the packages' files");
}

TEST_F(Materiel, ReglePaquetsAvecDebsums) {
  EXPECT_EQ(regle_paquets().etat, "non_evalue");  // no package manager at all
  faux.script("apt", "exit 0");
  faux.script("debsums",
              "[ \"$*\" = -c ] || exit 9\n"
              "[ \"$LC_ALL\" = C ] || exit 9\n"
              "printf '/usr/bin/x\\n\\n/usr/lib/y\\n'; exit 2");
  fixer_langue_du_run(Langue::en);
  const auto r = regle_paquets();
  EXPECT_EQ(r.etat, "altere");
  EXPECT_EQ(r.nb_alteres, 2);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].regle, "R11-paquets-abimes");
  EXPECT_EQ(r.constats[0].explication,
            "The package integrity check (apt) found 2 file(s) different from what the original "
            "package installed. This is a possible cause of bugs that seem to make no sense.");
  EXPECT_EQ(r.constats[0].action,
            "Reinstall the affected packages to restore the original files: sudo apt install "
            "--reinstall <paquet>");
  EXPECT_EQ(r.constats[0].technique, "apt : 2 fichier(s) altere(s)");
  EXPECT_EQ(r.nb_illisibles, 0);
  EXPECT_TRUE(r.raison.empty());
  // Once the run's time for commands is spent, the check is not evaluated.
  fixer_budget_commandes(0);
  EXPECT_EQ(regle_paquets().etat, "non_evalue");
}

TEST_F(Materiel, ReglePaquetsPacmanSain) {
  faux.script("pacman", "echo 'bash: 123 total files, 0 altered files'; exit 0");
  const auto r = regle_paquets();
  EXPECT_EQ(r.etat, "ok");
  EXPECT_TRUE(r.constats.empty());
}

}  // namespace
