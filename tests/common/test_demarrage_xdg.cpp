/*
 * Exercises the whole path of an autostart entry: text is parsed into keys, the keys are judged
 * for a desktop, folders are listed in order of precedence, and an entry is switched off by
 * rewriting its text. Most tests are tables whose rows hold an input and its expected result, and
 * the failing input is printed. Listing tests build throwaway folder trees and pass them in
 * through a context, so the machine's own entries are not read. The environment is process-wide
 * state, so tests that depend on it set variables through guards that restore them. The last group
 * repeats the listing on folders taken from real Debian packages and is skipped when these cannot
 * be fetched.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/demarrage_xdg.h"
#include "engine/reel/racine_debian.h"

namespace {

namespace fs = std::filesystem;
using namespace sorvane;
using R = RaisonNonLancee;

// Owns a unique temporary directory for the life of the object. Everything a test writes below it
// goes away with it, so a test must keep the object alive as long as it uses the paths.
class Dossier {
 public:
  Dossier() {
    // mkdtemp replaces the final XXXXXX in place, so it needs a writable buffer; the name is only
    // known after the call, which is why chemin_ is assigned last.
    std::string modele = (fs::temp_directory_path() / "sorvane-xdg-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
    chemin_ = modele;
  }
  ~Dossier() {
    // The error_code overload keeps the destructor from throwing while a failed test unwinds. A
    // folder that cannot be removed is left behind silently.
    std::error_code erreur;
    fs::remove_all(chemin_, erreur);
  }
  // Two copies would share one path, and the first one destroyed would delete the files under the
  // other.
  Dossier(const Dossier&) = delete;
  Dossier& operator=(const Dossier&) = delete;

  std::string texte() const { return chemin_.string(); }
  // Writes the exact bytes to a path relative to the directory, creating parent folders and
  // replacing earlier content, and returns the full path. The path must be relative: joining an
  // absolute one would discard chemin_ and write outside the directory.
  fs::path ecrire(const std::string& relatif, std::string_view contenu,
                  fs::perms droits = fs::perms::owner_read | fs::perms::owner_write) const {
    const fs::path cible = chemin_ / relatif;
    fs::create_directories(cible.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the rights change. The write itself is not checked.
    std::ofstream(cible, std::ios::binary | std::ios::trunc)
        .write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    // Rights are replaced rather than added, so the result does not depend on the umask. They come
    // after the write because a mode such as execute-only could prevent opening the file.
    fs::permissions(cible, droits, fs::perm_options::replace);
    return cible;
  }

 private:
  fs::path chemin_;
};

// Sets (or removes) an environment variable for the life of the object.
class Variable {
 public:
  // An empty optional removes the variable, which differs from passing an empty string: that sets
  // it to an empty value.
  Variable(const char* nom, const std::optional<std::string>& valeur) : nom_(nom) {
    // The old value is copied into a string before the change, since the pointer from getenv may
    // no longer be valid after setenv or unsetenv.
    if (const char* avant = std::getenv(nom)) avant_ = avant;
    if (valeur)
      ::setenv(nom, valeur->c_str(), 1);
    else
      ::unsetenv(nom);
  }
  // A variable that was absent before is removed again rather than left empty. Guards in one scope
  // are undone in reverse order, so nested guards on the same name would also unwind correctly.
  ~Variable() {
    if (avant_)
      ::setenv(nom_.c_str(), avant_->c_str(), 1);
    else
      ::unsetenv(nom_.c_str());
  }
  // A copy would restore the old value a second time, possibly after another guard had changed the
  // variable.
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  std::string nom_;
  std::optional<std::string> avant_;
};

// Reduces a listing to the file names of the entries that start, so tests can compare it without
// caring about order. A name listed twice would count once here; tests that care also check the
// size.
std::set<std::string> lancees(const std::vector<EntreeDemarrage>& entrees) {
  std::set<std::string> noms;
  for (const auto& e : entrees)
    if (e.lancee) noms.insert(e.fichier);
  return noms;
}

// Gathers the entries flagged as switched off, which is narrower than "not started": a desktop
// helper or an entry meant for another desktop does not start either, yet its flag stays false.
std::set<std::string> eteintes(const std::vector<EntreeDemarrage>& entrees) {
  std::set<std::string> noms;
  for (const auto& e : entrees)
    if (e.eteinte) noms.insert(e.fichier);
  return noms;
}

// ---- reading an entry ----

TEST(LireEntreeBureau, SeulLeGroupeDesktopEntryCompte) {
  // groupe tells whether the header was met at all, and is checked apart from the keys: a bare
  // "[Desktop Entry]" gives true with no keys, while keys without a header give false.
  struct Cas {
    const char* texte;
    bool groupe;
    ClesEntree cles;
  };
  // Only the first "=" splits a line, so "Exec=a=b" gives the value "a=b". A line with an empty
  // key, or with no "=", is dropped without ending the group.
  const Cas cas[] = {
      {"[Desktop Entry]\nName=A\nExec=a --x=1\n", true, {{"Name", "A"}, {"Exec", "a --x=1"}}},
      // White space around "=", at both ends, CR line ends; a later key wins.
      {"[Desktop Entry]\r\n  Hidden = true \r\nExec=a\r\nExec = b\r\n",
       true,
       {{"Hidden", "true"}, {"Exec", "b"}}},
      // Comments, blank lines, keys outside the group and in other groups.
      {"# [Desktop Entry]\nHidden=true\n\n[Desktop Entry]\n# Exec=x\nExec=a\n[Desktop Action "
       "new]\nExec=b\nHidden=true\n",
       true,
       {{"Exec", "a"}}},
      // The group may come back; keys are case-sensitive, translations keep their name.
      {"[Desktop Entry]\nName=A\nname=b\n[X]\nExec=x\n[Desktop Entry]\nName[fr]=Été\nExec=a\n",
       true,
       {{"Name", "A"}, {"name", "b"}, {"Name[fr]", "Été"}, {"Exec", "a"}}},
      {"Hidden=true\nExec=a\n", false, {}},
      {"[desktop entry]\nExec=a\n", false, {}},
      {"[Desktop Entry]\n=vide\nsans egal\nExec=a=b\n", true, {{"Exec", "a=b"}}},
      {"", false, {}},
      {"[Desktop Entry]", true, {}},
  };
  for (const Cas& c : cas) {
    const auto lue = lire_entree_bureau(c.texte);
    EXPECT_EQ(lue.groupe_trouve, c.groupe) << c.texte;
    EXPECT_EQ(lue.cles, c.cles) << c.texte;
  }
}

TEST(LireEntreeBureau, OctetsQuelconquesSansDommage) {
  using namespace std::string_literals;
  // The s suffix gives the string its full length. As a plain C string it would end at the first
  // zero byte, inside the Exec value, and the rest would never reach the parser.
  const std::string texte =
      "[Desktop Entry]\nExec=\xff\xfe\x00z\n\0\n[\n]\n=\n[Desktop Entry\nName=b"s;
  const auto lue = lire_entree_bureau(texte);
  EXPECT_TRUE(lue.groupe_trouve);
  // The value must come back with all four bytes, including the zero and the two that are not
  // valid UTF-8. at() throws if the key is missing, which also fails the test.
  EXPECT_EQ(lue.cles.at("Exec"), "\xff\xfe\x00z"s);
  EXPECT_EQ(lue.cles.count("Name"), 0u);  // "[Desktop Entry" opens another group
}

// ---- judging an entry ----

struct CasJugement {
  // Printed when the case fails; it has no part in the judgement.
  const char* quoi;
  std::string cles;  // the lines after "[Desktop Entry]\nType=Application\n"
  // The session's desktop names in order of preference; an empty list means the desktop is
  // unknown.
  std::vector<std::string> bureaux;
  R raison;
};

class JugerEntree : public ::testing::TestWithParam<CasJugement> {};

TEST_P(JugerEntree, Raison) {
  const auto& c = GetParam();
  // The case's lines follow a default Type. Because a later key wins, a case can still override
  // it: adding "Type=Link" yields a link, not an application.
  const auto lue = lire_entree_bureau("[Desktop Entry]\nType=Application\n" + c.cles);
  // Stands in for the search for programs: just these two names count as installed. "Exec=a" is
  // nevertheless judged as starting, so it is TryExec that the answer affects, not Exec.
  const auto installe = [](std::string_view p) { return p == "present" || p == "/opt/x/present"; };
  EXPECT_EQ(juger_entree(lue, c.bureaux, installe), c.raison) << c.quoi;
}

const std::vector<std::string> GNOME{"GNOME"};
// The order matters. With OnlyShowIn=GNOME and NotShowIn=ubuntu, "ubuntu" is met first and
// excludes the entry; with the two names swapped, GNOME would be met first and admit it.
const std::vector<std::string> UBUNTU{"ubuntu", "GNOME"};
const std::vector<std::string> INCONNU{};

// Several rows fix which reason wins when more than one could apply: Hidden comes before the
// missing Exec. Others mark the edge of helper detection: a program named "agent" is a helper
// under one full path only, so matching on the last path component would wrongly drop an unrelated
// program. When adding a rule, add a row for its order too.
INSTANTIATE_TEST_SUITE_P(
    Cas, JugerEntree,
    ::testing::Values(
        CasJugement{"ordinary program", "Exec=dropbox start -i\n", GNOME, R::aucune},
        CasJugement{"Hidden, any case, spaces", "Exec=a\nHidden = TRUE \n", GNOME, R::masquee},
        CasJugement{"Hidden=1", "Exec=a\nHidden=1\n", GNOME, R::masquee},
        CasJugement{"Hidden=false", "Exec=a\nHidden=false\n", GNOME, R::aucune},
        CasJugement{"key names are case-sensitive", "Exec=a\nhidden=true\n", GNOME, R::aucune},
        CasJugement{"enabled=false", "Exec=a\nX-GNOME-Autostart-enabled=False\n", GNOME,
                    R::desactivee},
        CasJugement{"enabled=true", "Exec=a\nX-GNOME-Autostart-enabled=true\n", GNOME, R::aucune},
        CasJugement{"no Exec", "Name=a\n", GNOME, R::entree_invalide},
        CasJugement{"Hidden wins over a missing Exec", "Hidden=true\n", GNOME, R::masquee},
        CasJugement{"a link", "Exec=a\nType=Link\n", GNOME, R::pas_une_application},
        CasJugement{"OnlyShowIn another desktop", "Exec=a\nOnlyShowIn=KDE;XFCE;\n", GNOME,
                    R::autre_bureau},
        CasJugement{"OnlyShowIn without the final ;", "Exec=a\nOnlyShowIn=KDE;GNOME\n", GNOME,
                    R::aucune},
        CasJugement{"NotShowIn this desktop", "Exec=a\nNotShowIn=Budgie;GNOME;\n", GNOME,
                    R::autre_bureau},
        CasJugement{"desktop names are case-sensitive", "Exec=a\nOnlyShowIn=gnome;\n", GNOME,
                    R::autre_bureau},
        CasJugement{"ubuntu:GNOME is GNOME", "Exec=a\nOnlyShowIn=GNOME;\n", UBUNTU, R::aucune},
        CasJugement{"the first desktop named decides",
                    "Exec=a\nOnlyShowIn=GNOME;\nNotShowIn=ubuntu;\n", UBUNTU, R::autre_bureau},
        CasJugement{"no desktop known: lists not read",
                    "Exec=a\nOnlyShowIn=KDE;\nNotShowIn=GNOME;\n", INCONNU, R::aucune},
        CasJugement{"TryExec missing", "Exec=a\nTryExec=absent\n", GNOME, R::programme_absent},
        CasJugement{"TryExec installed", "Exec=a\nTryExec=present\n", GNOME, R::aucune},
        CasJugement{"TryExec path installed", "Exec=a\nTryExec=/opt/x/present\n", GNOME, R::aucune},
        CasJugement{"started by systemd instead",
                    "Exec=/usr/libexec/gsd-power\nX-GNOME-HiddenUnderSystemd=true\n", GNOME,
                    R::service_systemd},
        CasJugement{"GNOME phase", "Exec=a\nX-GNOME-Autostart-Phase=Initialization\n", GNOME,
                    R::phase_session},
        CasJugement{"KDE phase 0 is set", "Exec=a\nX-KDE-autostart-phase=0\n", GNOME,
                    R::phase_session},
        CasJugement{"empty phase", "Exec=a\nX-GNOME-Autostart-Phase=\n", GNOME, R::aucune},
        CasJugement{"session helper by name", "Exec=nm-applet\n", INCONNU, R::composant_bureau},
        CasJugement{"session helper by path",
                    "Exec=/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd\n", INCONNU,
                    R::composant_bureau},
        CasJugement{"helper behind sh -c", "Exec=sh -c 'IM_CONFIG_CHECK_ENV=1 im-launch true'\n",
                    INCONNU, R::composant_bureau},
        CasJugement{"helper named by its full path", "Exec=/usr/libexec/geoclue-2.0/demos/agent\n",
                    INCONNU, R::composant_bureau},
        CasJugement{"another program called agent", "Exec=/opt/vpn/agent --tray\n", INCONNU,
                    R::aucune},
        CasJugement{"a component the engine watches", "Exec=/usr/bin/ibus-daemon -drx\n", INCONNU,
                    R::composant_bureau},
        CasJugement{"an add-on the user installed", "Exec=blueman-applet\n", GNOME, R::aucune}));

TEST(ProgrammeDeCommande, CeQueLaLigneLance) {
  struct Cas {
    const char* exec;
    const char* programme;
  };
  // Leading assignments and env are skipped, and "sh -c" is followed into its script. So sh -c
  // 'IM_CONFIG_CHECK_ENV=1 im-launch true' loses its quotes, then the assignment, and gives
  // "im-launch". Of "sleep 5 && conky" only the first command is reported. A shell with nothing to
  // run is itself the program, while env alone gives an empty string, and an unclosed quote runs
  // to the end of the line.
  for (const Cas& c : {
           Cas{"nm-applet", "nm-applet"},
           Cas{"/usr/bin/gnome-software --gapplication-service", "/usr/bin/gnome-software"},
           Cas{"  \"/opt/My App/app\" %U", "/opt/My App/app"},
           Cas{"env GDK_BACKEND=x11 LANG=C /usr/bin/dropbox start", "/usr/bin/dropbox"},
           Cas{"sh -c 'IM_CONFIG_CHECK_ENV=1 im-launch true'", "im-launch"},
           Cas{"/bin/bash -lc \"sleep 5 && conky\"", "sleep"},
           Cas{"sh /home/u/demarrer.sh", "/home/u/demarrer.sh"},
           Cas{"sh -c", "sh"},
           Cas{"A=1 xiccd", "xiccd"},
           Cas{"a\\ b c", "a b"},
           Cas{"'non ferme", "non ferme"},
           Cas{"\"x\\\"y\"", "x\"y"},
           Cas{"", ""},
           Cas{"env", ""},
       }) {
    EXPECT_EQ(programme_de_commande(c.exec), c.programme) << c.exec;
  }
}

// ---- where the entries are ----

TEST(Environnement, DossiersEtBureaux) {
  // Order is kept, because the first name that matches a list decides; empty parts between colons
  // are dropped.
  EXPECT_EQ(bureaux_courants("ubuntu:GNOME"), (std::vector<std::string>{"ubuntu", "GNOME"}));
  EXPECT_EQ(bureaux_courants("::KDE:"), (std::vector<std::string>{"KDE"}));
  EXPECT_TRUE(bureaux_courants("").empty());

  // An empty or relative configuration folder falls back to .config under the home. A final slash
  // on either path must not lead to a double slash, since the tests compare paths as text.
  EXPECT_EQ(dossier_autostart_utilisateur("", "/home/u"), "/home/u/.config/autostart");
  EXPECT_EQ(dossier_autostart_utilisateur("/x/conf/", "/home/u/"), "/x/conf/autostart");
  EXPECT_EQ(dossier_autostart_utilisateur("conf", "/home/u"), "/home/u/.config/autostart");

  // The standard /etc/xdg folder is searched even when the variable leaves it out, and appears
  // once even when written with a final slash. A folder listed twice would otherwise be read
  // twice.
  EXPECT_EQ(dossiers_autostart_systeme(""), (std::vector<std::string>{"/etc/xdg/autostart"}));
  EXPECT_EQ(dossiers_autostart_systeme("/etc/xdg/xdg-ubuntu:/etc/xdg/"),
            (std::vector<std::string>{"/etc/xdg/xdg-ubuntu/autostart", "/etc/xdg/autostart"}));
  EXPECT_EQ(dossiers_autostart_systeme("relatif:/usr/share/kf5:/usr/share/kf5"),
            (std::vector<std::string>{"/usr/share/kf5/autostart", "/etc/xdg/autostart"}));
  EXPECT_EQ(dossiers_autostart_systeme("/"),
            (std::vector<std::string>{"/autostart", "/etc/xdg/autostart"}));

  // Of the four parts of this PATH, the relative one and the empty one are dropped, leaving two.
  // The result has seven, so five standard folders are added, and /usr/bin is not repeated
  // although it is named here.
  const auto dossiers = dossiers_recherche("/opt/bin:bin::/usr/bin");
  EXPECT_EQ(dossiers.front(), "/opt/bin");
  EXPECT_EQ(std::count(dossiers.begin(), dossiers.end(), "/usr/bin"), 1);
  EXPECT_EQ(std::count(dossiers.begin(), dossiers.end(), "bin"), 0);
  EXPECT_EQ(dossiers.size(), 7u);
}

// Run over ssh or through sudo, the engine has no XDG_CURRENT_DESKTOP: the
// session's name, then its shell, tell the desktop.
TEST(Environnement, BureauSansXdgCurrentDesktop) {
  using V = std::vector<std::string>;
  // Replaces the look at running processes with a fixed answer, so a row can show whether that
  // last resort was used.
  const auto coquille = [] { return V{"GNOME"}; };
  struct Cas {
    const char* courant;
    const char* session;
    const char* desktop_session;
    bool avec_coquille;
    V attendu;
  };
  // The sources are tried in order: current desktop, session name, DESKTOP_SESSION, then the
  // shell. In the second row "gnome" beats both "plasma" and the shell. A name without a known
  // mapping, such as "sway", is kept and still stops the search. A path is cut to its last
  // component, and surrounding spaces are trimmed.
  for (const Cas& c : {
           Cas{"KDE", "gnome", "gnome", true, V{"KDE"}},
           Cas{"", "gnome", "plasma", true, V{"GNOME"}},
           Cas{"", "ubuntu", "", false, V{"ubuntu", "GNOME"}},
           Cas{"", "", "plasma", true, V{"KDE"}},
           Cas{"", "", "/usr/share/xsessions/xfce", false, V{"xfce"}},
           Cas{"", " XFCE ", "", false, V{"XFCE"}},
           Cas{"", "", "cinnamon", false, V{"X-Cinnamon"}},
           Cas{"", "sway", "", true, V{"sway"}},
           Cas{"", "", "", true, V{"GNOME"}},
           Cas{"", "", "", false, V{}},
       }) {
    // The explicit function type is needed because a lambda and nullptr have no common type in a
    // conditional expression. A null function means that no process lookup is available.
    EXPECT_EQ(bureaux_de_la_session(c.courant, c.session, c.desktop_session,
                                    c.avec_coquille ? std::function<V()>(coquille) : nullptr),
              c.attendu)
        << c.courant << "|" << c.session << "|" << c.desktop_session;
  }
}

// A /proc whose processes are the session's shell only when theirs, and run from
// the system's folders.
TEST(Environnement, BureauDeLaCoquilleDeSession) {
  Dossier racine;
  // Builds one fake process. The kernel's layout is imitated: comm ends with a line feed and
  // cmdline with a zero byte. The exe link may point at a program this machine lacks, so the
  // lookup must work from the link's text.
  const auto processus = [&](int pid, const std::string& comm, const std::string& exe) {
    const std::string d = "proc/" + std::to_string(pid);
    racine.ecrire(d + "/comm", comm + "\n");
    racine.ecrire(d + "/cmdline", std::string(exe + '\0'));
    fs::create_symlink(exe, racine.texte() + "/" + d + "/exe");
  };
  const std::string proc = racine.texte() + "/proc";
  processus(10, "bash", "/usr/bin/bash");
  EXPECT_TRUE(bureaux_des_processus(proc, ::geteuid()).empty());
  // A copy named like the shell, started from /tmp, is no desktop.
  processus(11, "gnome-shell", "/tmp/gnome-shell");
  EXPECT_TRUE(bureaux_des_processus(proc, ::geteuid()).empty());
  // The earlier fakes stay in place, so the exact list {"KDE"} also proves that neither bash nor
  // the copy in /tmp adds a name.
  processus(12, "plasmashell", "/usr/bin/plasmashell");
  EXPECT_EQ(bureaux_des_processus(proc, ::geteuid()), std::vector<std::string>{"KDE"});
  // The login screen's shell belongs to another account.
  EXPECT_TRUE(bureaux_des_processus(proc, ::geteuid() + 1).empty());
  // A missing proc folder means no desktop found, not an error.
  EXPECT_TRUE(bureaux_des_processus(racine.texte() + "/absent", ::geteuid()).empty());
}

TEST(Environnement, ProgrammesCherchesSousLaRacine) {
  Dossier racine;
  const auto x = fs::perms::owner_all;
  racine.ecrire("usr/bin/present", "", x);
  racine.ecrire("usr/bin/sans-droit", "");
  // The owner, who runs the test, may only read this file; the execute bit belongs to others. It
  // is still expected to be found, so any execute bit is enough and the check is not about the
  // current user.
  racine.ecrire("opt/app/outil", "", fs::perms::others_exec | fs::perms::owner_read);
  // Folders normally carry execute bits, so the search has to look at the file type as well as the
  // rights.
  fs::create_directories(racine.texte() + "/usr/bin/dossier");
  const std::vector<std::string> dossiers{"/usr/local/bin", "/usr/bin"};
  struct Cas {
    const char* programme;
    bool trouve;
  };
  // Bare names are looked up in the folders given, while a name with a path bypasses them:
  // /opt/app/outil is found though /opt/app is not listed. Both are resolved below the fake root.
  // An empty name is never found, rather than matching a folder itself.
  for (const Cas& c :
       {Cas{"present", true}, Cas{"sans-droit", false}, Cas{"dossier", false}, Cas{"absent", false},
        Cas{"/opt/app/outil", true}, Cas{"/usr/bin/absent", false}, Cas{"", false}}) {
    EXPECT_EQ(executable_trouve(c.programme, dossiers, racine.texte()), c.trouve) << c.programme;
  }
  // Without the root, the machine's own programs: no fixture name exists there.
  EXPECT_FALSE(executable_trouve("present", dossiers, ""));
}

TEST(Environnement, ContexteDeLaSession) {
  Dossier racine;
  racine.ecrire("usr/bin/xscreensaver", "", fs::perms::owner_all);
  // The context is built from the process environment, so every variable that shapes the values
  // checked below is pinned first, in particular the PATH, which names nothing useful.
  Variable config("XDG_CONFIG_HOME", std::nullopt);
  Variable dirs("XDG_CONFIG_DIRS", "/etc/xdg/xdg-plasma:/etc/xdg");
  Variable bureau("XDG_CURRENT_DESKTOP", "KDE");
  Variable path("PATH", "/nulle/part");
  const auto c = contexte_demarrage(racine.texte(), "/home/u");
  // The home path is used as given, whereas the system folders below get the root in front. A
  // caller wanting a fake home must therefore pass its full path.
  EXPECT_EQ(c.dossier_utilisateur, "/home/u/.config/autostart");
  EXPECT_EQ(c.dossiers_systeme,
            (std::vector<std::string>{racine.texte() + "/etc/xdg/xdg-plasma/autostart",
                                      racine.texte() + "/etc/xdg/autostart"}));
  EXPECT_EQ(c.bureaux, std::vector<std::string>{"KDE"});
  // Found in a standard folder below the root though the PATH does not name it.
  EXPECT_TRUE(c.programme_installe("xscreensaver"));
  EXPECT_FALSE(c.programme_installe("absent"));
}

// ---- listing the folders ----

class Lister : public ::testing::Test {
 protected:
  // The two trees are separate so that a test can tell from an entry's path which side it came
  // from.
  Dossier maison;
  Dossier racine;
  // Folders are listed from most to least important: the user's, then xdg-ubuntu, then xdg. Every
  // program counts as installed, so TryExec cannot change a result here.
  ContexteDemarrage contexte() const {
    ContexteDemarrage c;
    c.dossier_utilisateur = maison.texte() + "/.config/autostart";
    c.dossiers_systeme = {racine.texte() + "/etc/xdg/xdg-ubuntu/autostart",
                          racine.texte() + "/etc/xdg/autostart"};
    c.bureaux = {"GNOME"};
    c.programme_installe = [](std::string_view) { return true; };
    return c;
  }
  // Writes to the least important folder, so any other folder holding the same file name hides it.
  void systeme(const std::string& nom, const std::string& cles) const {
    racine.ecrire("etc/xdg/autostart/" + nom, "[Desktop Entry]\nType=Application\n" + cles);
  }
  // Creates the folder on first use; until a test calls this, the user's autostart folder does not
  // exist.
  void utilisateur(const std::string& nom, const std::string& cles) const {
    maison.ecrire(".config/autostart/" + nom, "[Desktop Entry]\nType=Application\n" + cles);
  }
};

TEST_F(Lister, LeDossierLePlusImportantCacheLesAutres) {
  systeme("a.desktop", "Name=A systeme\nExec=a\n");
  systeme("b.desktop", "Name=B\nExec=b\n");
  systeme("c.desktop", "Exec=c\nX-GNOME-Autostart-enabled=false\n");
  systeme("nm-applet.desktop", "Exec=nm-applet\nNotShowIn=KDE;\n");
  // This file and the next are ignored: one lacks the .desktop suffix, the other has nothing but
  // the suffix.
  systeme("notes.txt", "Exec=x\n");
  systeme(".desktop", "Exec=x\n");
  // The user's copy wins whatever either says: switched off, switched back on.
  utilisateur("b.desktop", "Hidden=true\n");
  utilisateur("c.desktop", "Name=C\nExec=c\n");
  // A copy of a desktop helper the user switched back on is still a part of the desktop.
  utilisateur("nm-applet.desktop", "Exec=nm-applet\nHidden=false\n");
  utilisateur("dropbox.desktop", "Name=Dropbox\nExec=dropbox start -i\n");
  racine.ecrire("etc/xdg/xdg-ubuntu/autostart/a.desktop",
                "[Desktop Entry]\nName=A ubuntu\nExec=a\nHidden=true\n");
  utilisateur("xiccd.desktop", "Exec=xiccd\nHidden=true\n");
  utilisateur("phase.desktop",
              "Exec=phase\nX-GNOME-Autostart-Phase=Initialization\n"
              "X-GNOME-Autostart-enabled=false\n");
  utilisateur("ailleurs.desktop", "Exec=ailleurs\nOnlyShowIn=KDE;\nHidden=true\n");
  utilisateur("eteinte.desktop", "Name=Eteinte\nExec=eteinte\nX-GNOME-Autostart-enabled=False\n");

  const auto entrees = lister_demarrage_xdg(contexte());
  // Eight user files and one system entry remain. The assertion stops the test on a mismatch,
  // because the loop below indexes the nine expected rows with the size of the result.
  ASSERT_EQ(entrees.size(), 9u);
  struct Attendu {
    const char* fichier;
    OrigineEntree origine;
    const char* nom;
    bool lancee;
    R raison;
    bool eteinte;
  };
  // The order is part of the contract: user entries first, then system ones, each sorted by file
  // name. The last column is true only for an entry that would start if it were switched on, so
  // "ailleurs" stays false: besides Hidden, OnlyShowIn=KDE already keeps it out of this desktop.
  const Attendu attendus[] = {
      {"ailleurs.desktop", OrigineEntree::utilisateur, "ailleurs", false, R::masquee, false},
      // The bare copy hides the system entry, whose name and command it stands for.
      {"b.desktop", OrigineEntree::utilisateur, "B", false, R::masquee, true},
      {"c.desktop", OrigineEntree::utilisateur, "C", true, R::aucune, false},
      {"dropbox.desktop", OrigineEntree::utilisateur, "Dropbox", true, R::aucune, false},
      {"eteinte.desktop", OrigineEntree::utilisateur, "Eteinte", false, R::desactivee, true},
      {"nm-applet.desktop", OrigineEntree::utilisateur, "nm-applet", false, R::composant_bureau,
       false},
      // Switched off, a part of the desktop stays one.
      {"phase.desktop", OrigineEntree::utilisateur, "phase", false, R::desactivee, false},
      {"xiccd.desktop", OrigineEntree::utilisateur, "xiccd", false, R::masquee, false},
      // Shipped switched off: a program the user is shown as not starting.
      {"a.desktop", OrigineEntree::systeme, "A ubuntu", false, R::masquee, true},
  };
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    EXPECT_EQ(entrees[i].fichier, attendus[i].fichier);
    EXPECT_EQ(entrees[i].origine, attendus[i].origine) << attendus[i].fichier;
    EXPECT_EQ(entrees[i].nom, attendus[i].nom) << attendus[i].fichier;
    EXPECT_EQ(entrees[i].lancee, attendus[i].lancee) << attendus[i].fichier;
    EXPECT_EQ(entrees[i].raison, attendus[i].raison) << attendus[i].fichier;
    EXPECT_EQ(entrees[i].eteinte, attendus[i].eteinte) << attendus[i].fichier;
  }
  // The user's copy of b holds only Hidden=true, so the command has to come from the system entry
  // it hides, while the path still names the user's file, the one that would need editing.
  EXPECT_EQ(entrees[1].commande, "b");
  EXPECT_EQ(entrees[1].chemin, maison.texte() + "/.config/autostart/b.desktop");
  EXPECT_EQ(entrees[3].commande, "dropbox start -i");
  EXPECT_EQ(entrees[3].programme, "dropbox");
  EXPECT_EQ(entrees[3].chemin, maison.texte() + "/.config/autostart/dropbox.desktop");
  EXPECT_EQ(entrees[8].chemin, racine.texte() + "/etc/xdg/xdg-ubuntu/autostart/a.desktop");
  // Just c and dropbox start: c because the user's copy drops the switch-off of the system one.
  EXPECT_EQ(compter_lancees(entrees), 2);
}

TEST_F(Lister, CeQuiNEstPasUnFichierEstIgnore) {
  // Called for its side effect of creating the folder. The regular file is then removed so that a
  // named pipe can take its name.
  systeme("fifo.desktop", "");
  fs::remove(racine.texte() + "/etc/xdg/autostart/fifo.desktop");
  ASSERT_EQ(::mkfifo((racine.texte() + "/etc/xdg/autostart/fifo.desktop").c_str(), 0644), 0);
  fs::create_directories(racine.texte() + "/etc/xdg/autostart/dossier.desktop");
  fs::create_symlink("absent.desktop", racine.texte() + "/etc/xdg/autostart/casse.desktop");
  systeme("vraie.desktop", "Exec=vraie\n");
  // A link to a regular file is an entry under its own name, so the same target is listed twice.
  fs::create_symlink(racine.texte() + "/etc/xdg/autostart/vraie.desktop",
                     racine.texte() + "/etc/xdg/autostart/lien.desktop");
  // A user's broken link does not hide the system entry.
  fs::create_directories(maison.texte() + "/.config/autostart");
  fs::create_symlink("nulle-part", maison.texte() + "/.config/autostart/vraie.desktop");

  // Opening a pipe that nobody writes to blocks, so file types must be checked before reading; the
  // time limit notices a slow path through this folder.
  const auto debut = std::chrono::steady_clock::now();
  const auto entrees = lister_demarrage_xdg(contexte());
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
  EXPECT_EQ(lancees(entrees), (std::set<std::string>{"lien.desktop", "vraie.desktop"}));
  EXPECT_EQ(entrees.size(), 2u);
}

TEST_F(Lister, DossiersAbsentsOuFichiersHostiles) {
  // No folder has been created yet, which must give an empty list, as must a context left with its
  // default values.
  EXPECT_TRUE(lister_demarrage_xdg(contexte()).empty());
  ContexteDemarrage vide;
  EXPECT_TRUE(lister_demarrage_xdg(vide).empty());

  // Megabytes of one line, then the keys past the reading limit: bounded, no crash.
  std::string enorme = "[Desktop Entry]\nExec=gros\nName=";
  // The padding alone fills the reading limit, so Hidden=true lies beyond it, while Exec stands
  // early enough to be read.
  enorme.append(TAILLE_MAX_ENTREE, 'x');
  enorme += "\nHidden=true\n";
  racine.ecrire("etc/xdg/autostart/gros.desktop", enorme);
  const auto entrees = lister_demarrage_xdg(contexte());
  ASSERT_EQ(entrees.size(), 1u);
  // The entry counts as started precisely because the Hidden line was cut off. A listing that read
  // the whole file would fail here.
  EXPECT_TRUE(entrees[0].lancee);
  EXPECT_EQ(entrees[0].programme, "gros");
}

TEST_F(Lister, FichierIllisibleCompte) {
  // Permission bits do not stop root, so the file would be read and its Hidden key honoured.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  utilisateur("ferme.desktop", "Exec=x\nHidden=true\n");
  fs::permissions(maison.texte() + "/.config/autostart/ferme.desktop", fs::perms::none,
                  fs::perm_options::replace);
  systeme("ferme.desktop", "Exec=x\nHidden=true\n");
  const auto entrees = lister_demarrage_xdg(contexte());
  ASSERT_EQ(entrees.size(), 1u);
  // An unreadable user file still takes precedence over the system one. Its content is unknown, so
  // the name comes from the file name and the entry is assumed to start, even though the hidden
  // system copy says Hidden=true.
  EXPECT_EQ(entrees[0].origine, OrigineEntree::utilisateur);
  EXPECT_EQ(entrees[0].nom, "ferme");
  EXPECT_TRUE(entrees[0].lancee);
}

// ---- switching an entry off ----

TEST(TexteMasque, HiddenDansLeBonGroupe) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  // An existing Hidden line is rewritten where it stands and later duplicates are dropped;
  // otherwise the mark goes at the end of the group, just before the next header and after any
  // blank lines. Hidden keys of other groups are left alone. With no group at all, one is
  // appended, so "Name=sans groupe" keeps its line and gains a header and the mark.
  for (const Cas& c : {
           Cas{"[Desktop Entry]\nName=A\nExec=a\n",
               "[Desktop Entry]\nName=A\nExec=a\nHidden=true\n"},
           Cas{"[Desktop Entry]\nExec=a", "[Desktop Entry]\nExec=a\nHidden=true\n"},
           Cas{"[Desktop Entry]\nHidden = false\nExec=a\nHidden=false\n",
               "[Desktop Entry]\nHidden=true\nExec=a\n"},
           Cas{"[Desktop Entry]\nExec=firefox %u\n\n[Desktop Action new-window]\nExec=firefox "
               "--new-window\n",
               "[Desktop Entry]\nExec=firefox %u\n\nHidden=true\n[Desktop Action "
               "new-window]\nExec=firefox "
               "--new-window\n"},
           Cas{"[Desktop Action x]\nHidden=false\n[Desktop Entry]\nExec=a\n",
               "[Desktop Action x]\nHidden=false\n[Desktop Entry]\nExec=a\nHidden=true\n"},
           // The last line keeps, or gets, its line feed wherever the mark goes.
           Cas{"[Desktop Entry]\nExec=a\nHidden=false", "[Desktop Entry]\nExec=a\nHidden=true\n"},
           Cas{"[Desktop Entry]\nExec=a\n[Desktop Action x]\nExec=b",
               "[Desktop Entry]\nExec=a\nHidden=true\n[Desktop Action x]\nExec=b\n"},
           Cas{"[Desktop Entry]\r\nExec=a\r\n", "[Desktop Entry]\r\nExec=a\r\nHidden=true\n"},
           Cas{"", "[Desktop Entry]\nHidden=true\n"},
           Cas{"Name=sans groupe", "Name=sans groupe\n[Desktop Entry]\nHidden=true\n"},
       }) {
    const std::string masque = texte_masque(c.texte);
    EXPECT_EQ(masque, c.attendu) << c.texte;
    // Checks the purpose beyond the exact text: parsed again, the result must be judged hidden.
    // This holds even for the rows without Exec, since Hidden is decided first, and no
    // installed-program function is needed.
    EXPECT_EQ(juger_entree(lire_entree_bureau(masque), {"GNOME"}, {}), R::masquee) << c.texte;
  }
}

// ---- the real entries of Debian's desktops ----

class AvecDebian : public ::testing::Test {
 protected:
  void SetUp() override {
    // Status 77 means the packages could not be fetched, and the test is skipped; any other
    // non-zero status is a failure, so a broken installer does not pass unnoticed.
    if (essais::racine_debian(SORVANE_RACINE_DEBIAN).statut == 77)
      GTEST_SKIP() << "paquets Debian inaccessibles (apt-get download)";
    ASSERT_EQ(essais::racine_debian(SORVANE_RACINE_DEBIAN).statut, 0)
        << "autostart.py installer a echoue";
  }
  // Builds the context by hand instead of from the environment, so the desktop can be chosen per
  // case. It dereferences the package folder, so it relies on SetUp having succeeded.
  static ContexteDemarrage contexte(const std::string& paquets, const std::string& bureau,
                                    const std::string& maison) {
    const std::string racine =
        *essais::racine_debian(SORVANE_RACINE_DEBIAN).dossier + "/" + paquets;
    ContexteDemarrage c;
    c.dossier_utilisateur = maison + "/.config/autostart";
    c.dossiers_systeme = {racine + "/etc/xdg/autostart"};
    c.bureaux = bureaux_courants(bureau);
    // The root and the folders are captured by value because the function outlives this call. The
    // empty PATH leaves only the standard folders, so the result does not depend on the machine
    // running the test.
    c.programme_installe = [racine, dossiers = dossiers_recherche("")](std::string_view p) {
      return executable_trouve(p, dossiers, racine);
    };
    return c;
  }
};

struct CasDebian {
  const char* paquets;  // the desktop whose packages are installed
  const char* bureau;   // XDG_CURRENT_DESKTOP
  // File names expected to start; empty for a stock desktop, where everything is either a helper
  // or meant for another desktop.
  std::set<std::string> comptees;
  // A lower bound that keeps a case from passing on an empty or missing folder, where nothing
  // would start either. The small add-on set overrides it with 6.
  std::size_t au_moins = 15;  // entries the packages install
};

// The parameter comes from WithParamInterface because AvecDebian already derives from Test;
// TestWithParam would bring in that base a second time.
class EntreesDebian : public AvecDebian, public ::testing::WithParamInterface<CasDebian> {};

TEST_P(EntreesDebian, UnBureauDOrigineNeLancePresqueRien) {
  const auto& c = GetParam();
  const auto entrees = lister_demarrage_xdg(contexte(c.paquets, c.bureau, "/nulle-part"));
  EXPECT_GE(entrees.size(), c.au_moins);
  EXPECT_EQ(lancees(entrees), c.comptees);
  // What a desktop ships switched off is no part of it: XFCE's clipboard
  // manager, which the user may be shown as not starting.
  EXPECT_EQ(eteintes(entrees), std::string(c.paquets) == "XFCE"
                                   ? std::set<std::string>{"xfce4-clipman-plugin-autostart.desktop"}
                                   : std::set<std::string>{});
  EXPECT_LT(compter_lancees(entrees), 8);
  for (const auto& e : entrees) {
    // Real entries should all parse and yield a program name, so a gap in the parser shows up here
    // even when the entry would not start anyway.
    EXPECT_NE(e.raison, R::entree_invalide) << e.fichier;
    EXPECT_FALSE(e.programme.empty()) << e.fichier;
  }
}

// The cases with an empty desktop name matter most for helper detection: OnlyShowIn and NotShowIn
// are then ignored, so nothing but the program and the other keys can keep a stock entry from
// counting.
INSTANTIATE_TEST_SUITE_P(
    Bureaux, EntreesDebian,
    ::testing::Values(CasDebian{"GNOME", "GNOME", {}}, CasDebian{"GNOME", "ubuntu:GNOME", {}},
                      CasDebian{"GNOME", "", {}}, CasDebian{"KDE", "KDE", {}},
                      CasDebian{"KDE", "", {}}, CasDebian{"XFCE", "XFCE", {}},
                      CasDebian{"XFCE", "", {}},
                      // Add-ons: a Bluetooth applet, snapd's session agent and a backup
                      // monitor are programs of their own; a printer tray is not for GNOME.
                      CasDebian{"EXTRAS",
                                "GNOME",
                                {"blueman.desktop", "org.gnome.DejaDup.Monitor.desktop",
                                 "snap-userd-autostart.desktop"},
                                6},
                      CasDebian{
                          "EXTRAS",
                          "XFCE",
                          {"blueman.desktop", "hplip-systray.desktop",
                           "org.gnome.DejaDup.Monitor.desktop", "snap-userd-autostart.desktop"},
                          6}),
    [](const ::testing::TestParamInfo<CasDebian>& cas) {
      // Test names may hold only letters, digits and underscores, and must differ. "GNOME" with
      // "ubuntu:GNOME" becomes "GNOME_ubuntu_GNOME", and an empty desktop becomes "GNOME_inconnu".
      std::string nom =
          std::string(cas.param.paquets) + "_" +
          (*cas.param.bureau ? std::string(cas.param.bureau) : std::string("inconnu"));
      for (char& ch : nom)
        if (ch == ':') ch = '_';
      return nom;
    });

// Stock GNOME with the printer tray of hplip (NotShowIn=GNOME), looked at from a
// terminal without XDG_CURRENT_DESKTOP: the shell running in the session tells
// the desktop, and the tray is not started.
TEST_F(AvecDebian, BureauDeviseParLaCoquilleDeSession) {
  const std::string debian = *essais::racine_debian(SORVANE_RACINE_DEBIAN).dossier;
  Dossier racine;
  // Works on a copy, since the test adds files and the package tree is shared with the other
  // tests. Links are copied as links, because their targets may not exist on this machine.
  fs::copy(debian + "/GNOME", racine.texte(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const std::string hplip = "etc/xdg/autostart/hplip-systray.desktop";
  ASSERT_TRUE(fs::exists(debian + "/EXTRAS/" + hplip));
  fs::copy_file(debian + "/EXTRAS/" + hplip, racine.texte() + "/" + hplip);
  racine.ecrire("usr/bin/hp-systray", "", fs::perms::owner_all);
  // These guards clear what the shell running the tests might say about the desktop or the
  // folders; otherwise the first expectation would depend on who runs it.
  Variable courant("XDG_CURRENT_DESKTOP", std::nullopt);
  Variable session("XDG_SESSION_DESKTOP", std::nullopt);
  Variable desktop("DESKTOP_SESSION", std::nullopt);
  Variable dirs("XDG_CONFIG_DIRS", std::nullopt);
  Variable config("XDG_CONFIG_HOME", std::nullopt);
  Variable sudo("SUDO_UID", std::nullopt);
  Variable path("PATH", "");

  // No desktop known: OnlyShowIn and NotShowIn are not looked at.
  EXPECT_EQ(lancees(lister_demarrage_xdg(contexte_demarrage(racine.texte(), "/nulle-part"))),
            std::set<std::string>{"hplip-systray.desktop"});
  racine.ecrire("proc/2104/comm", "gnome-shell\n");
  fs::create_symlink("/usr/bin/gnome-shell", racine.texte() + "/proc/2104/exe");
  // The context has to be built again: the desktop is worked out at that moment, and the one used
  // above was made before the fake process existed.
  const auto contexte = contexte_demarrage(racine.texte(), "/nulle-part");
  EXPECT_EQ(contexte.bureaux, std::vector<std::string>{"GNOME"});
  const auto entrees = lister_demarrage_xdg(contexte);
  EXPECT_EQ(compter_lancees(entrees), 0);
  for (const auto& e : entrees) {
    if (e.fichier == "hplip-systray.desktop") {
      // Checks why the tray is left out: NotShowIn now applies, rather than the program being
      // missing or taken for a helper.
      EXPECT_EQ(e.raison, R::autre_bureau);
    }
  }
}

// A user's own entries still count; their switched-off copies of system entries
// hide those; a copy of a desktop part switched back on is still a part.
TEST_F(AvecDebian, LesEntreesDeLUtilisateurComptent) {
  Dossier maison;
  const auto ecrire = [&](const std::string& nom, const std::string& texte) {
    maison.ecrire(".config/autostart/" + nom, texte);
  };
  ecrire("dropbox.desktop",
         "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=dropbox start -i\n");
  ecrire("org.signal.Signal.desktop",
         "[Desktop Entry]\nName=Signal\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 "
         "--command=signal-desktop org.signal.Signal --start-in-tray\nType=Application\n"
         "X-Flatpak=org.signal.Signal\n");
  ecrire("firefox-esr.desktop",
         "[Desktop Entry]\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr "
         "%u\nType=Application\n"
         "[Desktop Action new-window]\nName=New Window\nExec=/usr/lib/firefox-esr/firefox-esr "
         "--new-window %u\n");
  // The program found in this line is "sleep", the first command of the script, and the entry
  // still counts as one that starts.
  ecrire("conky.desktop",
         "[Desktop Entry]\nType=Application\nExec=sh -c \"sleep 20; conky\"\n"
         "X-GNOME-Autostart-enabled=true\n");
  for (const char* bureau : {"GNOME", "XFCE"}) {
    const auto avant = lister_demarrage_xdg(contexte(bureau, bureau, "/nulle-part"));
    const auto apres = lister_demarrage_xdg(contexte(bureau, bureau, maison.texte()));
    // Comparing with a run on a home that has no entries isolates the effect of the four files
    // above, whatever the stock desktop starts by itself. The second group in the browser entry
    // must not add a fifth.
    EXPECT_EQ(compter_lancees(apres), compter_lancees(avant) + 4) << bureau;
  }
  // Switched off from XFCE's session settings, then on again: a part of XFCE still.
  ecrire("nm-applet.desktop", "[Desktop Entry]\nType=Application\nExec=nm-applet\nHidden=false\n");
  // This copy has no Exec, yet it is judged hidden rather than invalid.
  ecrire("xiccd.desktop", "[Desktop Entry]\nHidden=true\n");
  const auto xfce = lister_demarrage_xdg(contexte("XFCE", "XFCE", maison.texte()));
  EXPECT_EQ(lancees(xfce),
            (std::set<std::string>{"conky.desktop", "dropbox.desktop", "firefox-esr.desktop",
                                   "org.signal.Signal.desktop"}));
  for (const auto& e : xfce) {
    if (e.fichier == "xiccd.desktop") {
      EXPECT_EQ(e.raison, R::masquee);
    }
  }
  // xiccd is missing here although the user hid it: a part of the desktop is not presented as a
  // program that was switched off. The clipboard manager comes from the system folder, as before.
  EXPECT_EQ(eteintes(xfce), std::set<std::string>{"xfce4-clipman-plugin-autostart.desktop"});

  // Switched off by the user: shown as a program that no longer starts, under
  // the system entry's name.
  ecrire("blueman.desktop", "[Desktop Entry]\nHidden=true\n");
  // The home still holds all the files written above, including the bare xiccd copy, and blueman
  // is nevertheless the only one reported as switched off.
  const auto extras = lister_demarrage_xdg(contexte("EXTRAS", "GNOME", maison.texte()));
  EXPECT_EQ(eteintes(extras), std::set<std::string>{"blueman.desktop"});
  for (const auto& e : extras) {
    if (e.fichier == "blueman.desktop") {
      EXPECT_EQ(e.nom, "Blueman Applet");
      // The user's file has neither Name nor Exec, so both values can only have come from the
      // system entry it hides.
      EXPECT_EQ(e.programme, "blueman-applet");
    }
  }
}

}  // namespace
