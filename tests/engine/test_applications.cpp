#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/applications.h"
#include "engine/echantillon_detail.h"
#include "engine/reel/racine_debian.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using essais::DossierTemporaire;
using essais::Variable;

// The cgroups as systemd writes them for a session of user 1000: GNOME and KDE
// start each application in a unit of its own below app.slice
// (app[-<launcher>]-<id>-<random>.scope, app[-<launcher>]-<id>@<random>.service);
// XFCE under LightDM leaves everything in the login's session scope.
const std::string GESTIONNAIRE = "/user.slice/user-1000.slice/user@1000.service";
const std::string FIREFOX = GESTIONNAIRE + "/app.slice/app-gnome-firefox\\x2desr-4567.scope";
const std::string EDITEUR = GESTIONNAIRE + "/app.slice/app-gnome-org.gnome.TextEditor-2391.scope";
const std::string DOLPHIN = GESTIONNAIRE + "/app.slice/app-org.kde.dolphin@3c2a1b0f5e6d4c7b.service";
const std::string FLATPAK = GESTIONNAIRE + "/app.slice/app-flatpak-org.mozilla.firefox-31337.scope";
const std::string SHELL = GESTIONNAIRE + "/session.slice/org.gnome.Shell@wayland.service";
const std::string XFCE = "/user.slice/user-1000.slice/session-2.scope";

TEST(Applications, UniteDuGroupe) {
  const std::pair<std::string, std::string> cas[] = {
      {FIREFOX, "app-gnome-firefox\\x2desr-4567.scope"},
      {DOLPHIN, "app-org.kde.dolphin@3c2a1b0f5e6d4c7b.service"},
      {FLATPAK, "app-flatpak-org.mozilla.firefox-31337.scope"},
      {SHELL, ""},  // a desktop component, not an application
      {XFCE, ""},
      {GESTIONNAIRE + "/app.slice/app-gnome-firefox\\x2desr-4567.scope/sous-groupe", ""},
      {"", ""},
  };
  for (const auto& [groupe, unite] : cas) EXPECT_EQ(unite_application(groupe), unite) << groupe;
}

ProcessusCompte p(int pid, int ppid, const char* nom, std::string groupe, std::string programme = {},
                  long long rss = 100000) {
  return {pid, ppid, nom, std::move(groupe), std::move(programme), rss};
}

EntreeApplication aucune(const std::string&) { return {}; }

TEST(Applications, RegroupementParUniteOuParProgramme) {
  // Firefox and its content processes; a terminal's two editors started apart.
  std::vector<ProcessusCompte> liste = {
      p(4567, 1800, "firefox-esr", FIREFOX), p(4620, 4567, "Web Content", FIREFOX),
      p(4621, 4567, "Web Content", FIREFOX), p(4700, 4567, "Socket Process", FIREFOX),
      p(3000, 2900, "mousepad", XFCE, "/usr/bin/mousepad"), p(3001, 3000, "mousepad", XFCE, "/usr/bin/mousepad"),
      p(3100, 2900, "mousepad", XFCE, "/usr/bin/mousepad"), p(2900, 2000, "bash", XFCE, "/usr/bin/bash"),
  };
  const std::vector<MesureProcessus> mesures = {{"Web Content", 4620, 30.0, 3.8}, {"Web Content", 4621, 20.5, 2.6},
                                                {"mousepad", 3001, 2.0, 0.3}};
  const auto memoire = [](const std::string& g) -> std::optional<long long> {
    if (g == FIREFOX) return 3LL << 30;
    return std::nullopt;
  };
  const auto apps = regrouper_applications(liste, mesures, memoire, aucune);
  ASSERT_EQ(apps.size(), 4u);
  EXPECT_EQ(apps[0].id, "firefox-esr");
  EXPECT_EQ(apps[0].unite, "app-gnome-firefox\\x2desr-4567.scope");
  EXPECT_EQ(apps[0].pid, 4567);
  EXPECT_EQ(apps[0].nb_processus, 4);
  EXPECT_DOUBLE_EQ(apps[0].pct_un_coeur, 50.5);
  EXPECT_DOUBLE_EQ(apps[0].memoire_go, 3.0);  // the scope's own count
  EXPECT_EQ(apps[1].id, "mousepad");
  EXPECT_EQ(apps[1].pid, 3000);
  EXPECT_EQ(apps[1].nb_processus, 2);
  EXPECT_DOUBLE_EQ(apps[1].memoire_go, 0.19);  // without a scope, the processes' RSS
  // The second editor is an application of its own; the shell too.
  EXPECT_EQ(apps[2].nb_processus + apps[3].nb_processus, 2);
}

TEST(Applications, ParentsEnBoucleOuIntrouvables) {
  std::vector<ProcessusCompte> liste = {p(10, 11, "a", XFCE, "/x/a"), p(11, 10, "a", XFCE, "/x/a"),
                                        p(12, 99999, "a", XFCE, "/x/a"), p(13, 13, "b", "", "")};
  const auto apps = regrouper_applications(liste, {}, {}, aucune);
  int total = 0;
  for (const auto& a : apps) total += a.nb_processus;
  EXPECT_EQ(total, 3);  // the process without group nor program is no application
}

MesureApplication appli(double pct, double go, int nb, int pid = 4567) {
  MesureApplication a;
  a.nom = "Firefox ESR";
  a.id = "firefox-esr";
  a.unite = "app-gnome-firefox\\x2desr-4567.scope";
  a.pid = pid;
  a.nom_processus = "firefox-esr";
  a.nb_processus = nb;
  a.pct_un_coeur = pct;
  a.memoire_go = go;
  return a;
}

TEST(Applications, Seuils) {
  sorvane::moteur::fixer_langue_du_run(Langue::fr);
  struct Cas {
    double pct, go;
    int nb;
    bool constat;
  };
  const Cas cas[] = {
      {45.0, 1.0, 2, true}, {44.9, 1.0, 12, false}, {180.0, 2.9, 1, false},  // one process: R1's
      {10.0, 4.8, 6, true},                                                  // 30 % of 16 GB
      {10.0, 4.7, 6, false},
  };
  for (const auto& c : cas) {
    const auto constats = juger_applications({appli(c.pct, c.go, c.nb)}, 16.0, {});
    EXPECT_EQ(constats.size(), c.constat ? 1u : 0u) << c.pct << " " << c.go << " " << c.nb;
  }
  const auto c = juger_applications({appli(180.0, 2.9, 14)}, 16.0, {});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].regle, "R14-application-gourmande");
  EXPECT_EQ(c[0].gravite, 2);
  EXPECT_EQ(c[0].explication,
            "« Firefox ESR » a utilisé 180.0 % d'un cœur et 2.9 Go à travers 14 processus pendant la mesure. "
            "Aucun de ses processus ne dépasse seul le seuil, mais ensemble ils ralentissent l'ordinateur.");
  EXPECT_EQ(c[0].technique,
            "firefox-esr (PID 4567) : 180.0% d'un coeur, 2.9 Go, 14 processus (app-gnome-firefox\\x2desr-4567.scope)");
  // A process R1 already named is not told again through its application.
  Constat r1{2, "R1-gros-consommateur", "", "", "", "firefox-esr (PID 4567) : 80.0% d'un coeur, 10.0% machine", ""};
  EXPECT_TRUE(juger_applications({appli(180.0, 2.9, 14)}, 16.0, {r1}).empty());
  EXPECT_EQ(juger_applications({appli(180.0, 2.9, 14, 4568)}, 16.0, {r1}).size(), 1u);
  // Nor where R1 named one of its other processes: none crosses the line alone is then untrue.
  MesureApplication renderer_nomme = appli(180.0, 2.9, 14, 4500);
  renderer_nomme.pids = {4500, 4567, 4600};
  EXPECT_TRUE(juger_applications({renderer_nomme}, 16.0, {r1}).empty());
}

TEST(Applications, OngletsDuNavigateur) {
  MesureNavigateur firefox;
  firefox.cle = "firefox";
  firefox.pages = 9;
  MesureNavigateur chrome = firefox;
  chrome.cle = "chrome";
  chrome.pages_connues = false;  // its processes could not all be told apart
  auto a = [](const char* processus, int nb) {
    MesureApplication m = appli(10.0, 1.0, nb);
    m.nom_processus = processus;
    return m;
  };
  struct Cas {
    std::vector<MesureApplication> applications;
    std::vector<std::optional<int>> onglets;
  };
  const Cas cas[] = {
      {{a("firefox-esr", 14), a("mousepad", 2)}, {9, std::nullopt}},
      {{a("chrome", 20)}, {std::nullopt}},
      // Two instances of one browser: whose pages they are cannot be told.
      {{a("firefox", 8), a("firefox", 6)}, {std::nullopt, std::nullopt}},
      {{a("firefox", 8), a("firefox", 1)}, {9, std::nullopt}},
  };
  for (auto c : cas) {
    compter_onglets(c.applications, {firefox, chrome});
    for (std::size_t i = 0; i < c.onglets.size(); ++i)
      EXPECT_EQ(c.applications[i].onglets, c.onglets[i]) << c.applications[i].nom_processus << " " << i;
  }
}

// The three stock desktops' sessions in a fixture root, named from Debian's own
// menu entries fetched at test time.
class SessionsReelles : public essais::EtatDeRun {
 protected:
  void SetUp() override {
    essais::EtatDeRun::SetUp();
    const auto& r = sorvane::essais::preparer_racine("entrees_menu.py", SORVANE_RACINE_MENU, "pret");
    if (r.statut == 77) GTEST_SKIP() << "paquets Debian inaccessibles (apt-get download)";
    ASSERT_EQ(r.statut, 0) << "entrees_menu.py installer a echoue";
    std::filesystem::copy(*r.dossier + "/usr", arbre.chemin() / "usr",
                          std::filesystem::copy_options::recursive);
  }
  // A process of the session as /proc shows it; its folder belongs to the
  // process's owner, a person's account.
  void processus(int pid, int ppid, const char* nom, const std::string& groupe, const std::string& programme = {},
                 long long rss_ko = 50000, uid_t proprietaire = ::geteuid() == 0 ? 1000 : ::geteuid()) {
    const std::string d = "proc/" + std::to_string(pid);
    arbre.ecrire(d + "/stat", std::to_string(pid) + " (" + nom + ") S " + std::to_string(ppid) +
                                  " 1800 1800 0 -1 4194560 1300 0 0 0 93 21 0 0 20 0 29 0 4021 2892759040 " +
                                  std::to_string(rss_ko * 1024 / ::sysconf(_SC_PAGESIZE)) +
                                  " 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0 0\n");
    arbre.ecrire(d + "/cgroup", "0::" + groupe + "\n");
    if (!programme.empty()) std::filesystem::create_symlink(programme, arbre.chemin() / d / "exe");
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown((arbre.chemin() / d).c_str(), proprietaire, proprietaire), 0);
    }
  }
  // The analysis reads the account's processes from the second snapshot of
  // the sampling: the same list as a walk of /proc.
  void memes_processus(const std::vector<ProcessusCompte>& parcourus) const {
    const auto vus = sorvane::moteur::detail::_echantillon_cpu(arbre.texte() + "/proc", {.details = true});
    const auto lus = lire_processus_compte(vus);
    ASSERT_EQ(lus.size(), parcourus.size());
    for (std::size_t i = 0; i < lus.size(); ++i) {
      EXPECT_EQ(lus[i].pid, parcourus[i].pid);
      EXPECT_EQ(lus[i].ppid, parcourus[i].ppid);
      EXPECT_EQ(lus[i].nom, parcourus[i].nom);
      EXPECT_EQ(lus[i].rss_ko, parcourus[i].rss_ko);
      EXPECT_EQ(lus[i].groupe, parcourus[i].groupe);
      EXPECT_EQ(lus[i].programme, parcourus[i].programme);
    }
  }
  DossierTemporaire arbre, maison;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable home_{"HOME", maison.texte()};
  Variable donnees_{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(SessionsReelles, GnomeKdeEtXfce) {
  processus(4567, 1800, "firefox-esr", FIREFOX);
  for (int i = 0; i < 12; ++i) processus(4600 + i, 4567, "Web Content", FIREFOX);
  processus(4700, 4567, "Socket Process", FIREFOX);
  arbre.ecrire("sys/fs/cgroup" + FIREFOX + "/memory.current", "3113851289\n");
  processus(2391, 1800, "gnome-text-edit", EDITEUR);
  processus(5100, 1700, "dolphin", DOLPHIN);
  processus(5120, 5100, "kioworker", DOLPHIN);
  processus(6000, 2900, "mousepad", XFCE, "/usr/bin/mousepad");
  processus(6001, 6000, "mousepad", XFCE, "/usr/bin/mousepad");
  processus(1850, 1700, "gnome-shell", SHELL, "/usr/bin/gnome-shell");

  const auto liste = lire_processus_compte();
  ASSERT_EQ(liste.size(), 20u);
  memes_processus(liste);
  std::vector<MesureProcessus> mesures;
  for (int i = 0; i < 12; ++i) mesures.push_back({"Web Content", 4600 + i, 15.0, 1.9});
  mesures.push_back({"mousepad", 6000, 50.0, 6.3});
  const auto apps = regrouper_applications(liste, mesures, memoire_du_groupe, entree_application);

  auto trouver = [&](const std::string& id) -> const MesureApplication* {
    for (const auto& a : apps)
      if (a.id == id) return &a;
    return nullptr;
  };
  const auto* firefox = trouver("firefox-esr");
  ASSERT_NE(firefox, nullptr);
  EXPECT_EQ(firefox->nom, "Firefox ESR");
  EXPECT_EQ(firefox->icone, "firefox-esr");
  EXPECT_EQ(firefox->nb_processus, 14);
  EXPECT_DOUBLE_EQ(firefox->pct_un_coeur, 180.0);
  EXPECT_DOUBLE_EQ(firefox->memoire_go, 2.9);
  const auto* editeur = trouver("org.gnome.TextEditor");
  ASSERT_NE(editeur, nullptr);
  EXPECT_EQ(editeur->nom, "Éditeur de texte");  // the menu's name in the run's language
  const auto* dolphin = trouver("org.kde.dolphin");
  ASSERT_NE(dolphin, nullptr);
  EXPECT_EQ(dolphin->nom, "Dolphin");
  EXPECT_EQ(dolphin->icone, "system-file-manager");
  EXPECT_EQ(dolphin->nb_processus, 2);
  EXPECT_EQ(dolphin->pid, 5100);
  // XFCE: no scope; the entry is found by the program it runs.
  const auto* mousepad = trouver("mousepad");
  ASSERT_NE(mousepad, nullptr);
  EXPECT_EQ(mousepad->nom, "Mousepad");
  EXPECT_EQ(mousepad->icone, "org.xfce.mousepad");
  EXPECT_EQ(mousepad->nb_processus, 2);

  const auto constats = juger_applications(apps, 16.0, {});
  ASSERT_EQ(constats.size(), 2u);
  EXPECT_EQ(constats[0].technique.rfind("firefox-esr (PID 4567) : 180.0% d'un coeur, 2.9 Go, 14 processus", 0), 0u)
      << constats[0].technique;
  EXPECT_EQ(constats[1].technique.rfind("mousepad (PID 6000) : 50.0% d'un coeur", 0), 0u) << constats[1].technique;
}

TEST_F(SessionsReelles, LesProcessusDAutresComptesNeComptentPas) {
  processus(4567, 1800, "firefox-esr", FIREFOX);
  // A machine of many controller hierarchies lists them all before the unified one.
  std::string hierarchies;
  for (int n = 1; hierarchies.size() < 6000; ++n)
    hierarchies += std::to_string(n) + ":controleur" + std::to_string(n) + ":" + FIREFOX + "\n";
  arbre.ecrire("proc/4567/cgroup", hierarchies + "0::" + FIREFOX + "\n");
  if (::geteuid() == 0) {
    // The administrator sees every person's, never the system's own.
    processus(4600, 1, "firefox-esr", FIREFOX, {}, 100, 1001);
    processus(4601, 0, "systemd", "/init.scope", {}, 100, 0);
  }
  arbre.ecrire("proc/abc/stat", "1 (x) S 0 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 1 1 1\n");
  arbre.ecrire("proc/4602/stat", "4602 (tronque) S 1\n");
  const auto liste = lire_processus_compte();
  ASSERT_EQ(liste.size(), ::geteuid() == 0 ? 2u : 1u);
  memes_processus(liste);
  EXPECT_EQ(liste[0].pid, 4567);
  EXPECT_EQ(liste[0].groupe, FIREFOX);
  EXPECT_EQ(liste[0].ppid, 1800);
  EXPECT_EQ(liste[0].rss_ko, 50000);
}

}  // namespace
