// What tells the desktop's own components from programs that bear their names,
// and the technical line of a process, written by the engine and read by the
// application.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/composants_bureau.h"
#include "common/ligne_processus.h"

namespace {

namespace fs = std::filesystem;
using namespace sorvane;
using O = OrigineProgramme;

// The verdict rests on the folder of the target and on whether the program there fits the name.
// Xorg pointing to /usr/bin/dash comes from elsewhere despite its system folder, whereas
// pipewire-pulse may point to pipewire.
TEST(OrigineProgramme, LeProgrammeDuSystemeDeCeNom) {
  struct Cas {
    std::string_view nom;
    // No value stands for a link that could not be read and gives inconnue; an empty text is a
    // value, and gives ailleurs.
    std::optional<std::string_view> cible;
    O attendu;
  };
  // The folder must match from the first character and up to a slash: /tmp/x/usr/bin and a
  // relative usr/bin fail the first condition, /usr/binaire the second. A path with a . or .. step
  // is refused even when it begins with /usr/bin/.
  const Cas cas[] = {
      {"gnome-shell", "/usr/bin/gnome-shell", O::systeme},
      {"gnome-session-b", "/usr/libexec/gnome-session-binary", O::systeme},  // cut to 15 bytes
      {"kwin_wayland", "/usr/lib/x86_64-linux-gnu/libexec/kf5/kwin_wayland", O::systeme},
      {"Xorg", "/usr/lib64/xorg/Xorg", O::systeme},
      {"dbus-daemon", "/bin/dbus-daemon", O::systeme},
      {"init", "/sbin/init", O::systeme},
      {"gnome-shell", "/usr/bin/gnome-shell (deleted)", O::systeme},  // replaced by an update since it started
      // A program of the session under another name is the session's.
      {"pipewire-pulse", "/usr/bin/pipewire", O::systeme},
      {"(sd-pam)", "/usr/lib/systemd/systemd", O::systeme},
      // A link named after a component, to another program of the system.
      {"gnome-shell", "/usr/bin/sh", O::ailleurs},
      {"Xorg", "/usr/bin/dash", O::ailleurs},
      {"gnome-shell", "/tmp/gnome-shell", O::ailleurs},
      {"gnome-shell", "/tmp/x/usr/bin/gnome-shell", O::ailleurs},
      {"pipewire", "/home/ana/.local/bin/pipewire", O::ailleurs},
      {"gnome-shell", "/usr/local/bin/gnome-shell", O::ailleurs},
      {"Xorg", "/opt/Xorg", O::ailleurs},
      {"gnome-shell", "/usr/binaire/gnome-shell", O::ailleurs},
      {"", "/usr/bin/", O::ailleurs},
      {"gnome-shell", "/usr/bin/../../tmp/gnome-shell", O::ailleurs},
      {"x", "/usr/bin/./x", O::ailleurs},
      {"gnome-shell", "usr/bin/gnome-shell", O::ailleurs},
      {"", "", O::ailleurs},
      {"gnome-shell", std::nullopt, O::inconnue},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(origine_programme(c.nom, c.cible), c.attendu) << c.nom << " " << c.cible.value_or("(illisible)");
}

TEST(ComposantsSession, JugesParLeProgrammeEtPasParLeNomSeul) {
  struct Cas {
    std::string_view nom;
    O origine;
    bool wayland;
    bool session;
    bool composant;  // named as a desktop component by rule R1
  };
  const Cas cas[] = {
      {"gnome-shell", O::systeme, false, false, true},
      {"gnome-shell", O::systeme, true, true, true},
      {"gnome-shell", O::ailleurs, true, false, false},  // a copy run from /tmp
      {"gnome-shell", O::inconnue, true, true, true},    // another account's: its name is taken
      {"kwin_wayland", O::systeme, true, true, true},
      // Without the shell, the panel or the window manager no window moves and
      // no program starts: none is ever offered for closing.
      {"plasmashell", O::systeme, true, true, true},
      {"mutter", O::systeme, false, true, true},
      {"xfce4-panel", O::systeme, false, true, true},
      {"lxqt-panel", O::inconnue, false, true, true},
      {"Xvfb", O::systeme, false, true, true},
      {"Xtigervnc", O::systeme, false, true, true},
      {"Xephyr", O::ailleurs, false, false, false},
      {"Xorg", O::systeme, false, true, true},
      {"Xorg", O::ailleurs, false, false, false},
      {"Xwayland", O::systeme, true, true, true},
      {"gvfsd", O::systeme, false, true, true},
      {"systemd", O::systeme, false, true, false},
      {"systemd", O::ailleurs, false, false, false},
      {"dbus-daemon", O::systeme, false, true, false},
      {"dbus-broker", O::inconnue, false, true, false},
      {"pipewire", O::systeme, false, true, false},
      {"wireplumber", O::systeme, false, true, false},
      {"pulseaudio", O::systeme, false, true, false},
      {"gnome-session-b", O::systeme, false, true, false},
      {"gdm-wayland-ses", O::systeme, true, true, false},
      {"sddm", O::inconnue, false, true, false},
      {"polkitd", O::inconnue, false, true, false},
      {"at-spi-bus-laun", O::systeme, false, true, false},
      {"firefox", O::systeme, true, false, false},
      {"xorg", O::systeme, false, false, false},  // names compare case included
      {"sh (PID 1)", O::ailleurs, true, false, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(tient_la_session(c.nom, c.origine, c.wayland), c.session)
        << c.nom << " " << static_cast<int>(c.origine) << " wayland=" << c.wayland;
    EXPECT_EQ(composant_du_bureau(c.nom, c.origine) != nullptr, c.composant) << c.nom;
  }
}

// The one judgement of the engine, the close list and the watcher: whose the
// process is, then where its program lies, then its whole name.
TEST(JugementBureau, LeCompteLeProgrammeEtLeNomEntier) {
  using C = CompteProprietaire;
  struct Cas {
    std::string_view nom;
    Provenance provenance;
    std::string_view composant;  // empty: none
    bool session;
    bool autre;
  };
  const Cas cas[] = {
      {"Xorg", {O::systeme, C::utilisateur, "Xorg"}, "Xorg", true, false},
      {"Xorg", {O::inconnue, C::systeme, "Xorg"}, "Xorg", true, false},  // root's, from lightdm
      // Another person's loop bears the name: theirs, never this session's.
      {"Xorg", {O::systeme, C::autre, "Xorg", "bob"}, "", false, true},
      {"gnome-shell", {O::inconnue, C::autre, "", "bob"}, "", false, true},
      {"chrome", {O::ailleurs, C::autre, "chrome", "bob"}, "", false, true},
      // The user's own copy in a download folder is an ordinary program.
      {"gnome-shell", {O::ailleurs, C::utilisateur, "gnome-shell"}, "", false, false},
      {"gnome-shell", {O::inconnue, C::systeme}, "gnome-shell", false, false},  // the login screen's
      // 15 bytes of "tracker-miner-fs-3": its program's file gives the rest.
      {"tracker-miner-f", {O::systeme, C::utilisateur, "tracker-miner-fs-3"}, "tracker-miner-fs-3", false, false},
      {"tracker-miner-f", {O::inconnue, C::systeme, "tracker-miner-fs-3"}, "tracker-miner-fs-3", false, false},
      {"tracker-miner-f", {O::inconnue, C::inconnu, ""}, "", false, false},
      {"tracker-miner-f", {O::systeme, C::utilisateur, "tracker-miner-foo"}, "", false, false},
      {"tracker-miner-f", {O::ailleurs, C::utilisateur, "tracker-miner-fs-3"}, "", false, false},
      {"systemd", {O::systeme, C::utilisateur, "systemd"}, "", true, false},
      {"Xvnc", {O::systeme, C::systeme, "Xvnc"}, "Xvnc", true, false},
      {"firefox-esr", {O::systeme, C::utilisateur, "firefox-esr"}, "", false, false},
  };
  for (const Cas& c : cas) {
    const JugementBureau j = juger_bureau(c.nom, c.provenance, false);
    EXPECT_EQ(j.composant ? j.composant->nom : std::string_view(), c.composant) << c.nom;
    EXPECT_EQ(j.tient_la_session, c.session) << c.nom;
    EXPECT_EQ(j.autre_compte, c.autre) << c.nom;
  }
}

TEST(JugementBureau, LeCompteDuProprietaire) {
  using C = CompteProprietaire;
  struct Cas {
    std::optional<long long> uid;
    long long utilisateur;
    std::string_view nom_compte;
    C attendu;
  };
  const Cas cas[] = {
      {std::nullopt, 1000, "", C::inconnu},
      {1000, 1000, "", C::utilisateur},
      {0, 1000, "root", C::systeme},
      {0, 0, "", C::utilisateur},
      {118, 1000, "Debian-gdm", C::systeme},
      {105, 1000, "messagebus", C::systeme},
      {1001, 1000, "bob", C::autre},
      {65534, 1000, "nobody", C::autre},
      {1000, 65534, "ana", C::autre},
      // A display manager's account given an ordinary number stays the system's.
      {1500, 1000, "lightdm", C::systeme},
      {1501, 1000, "sddm", C::systeme},
      {1502, 1000, "gdm-", C::autre},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(compte_du_proprietaire(c.uid, c.utilisateur, c.nom_compte), c.attendu)
        << c.uid.value_or(-1) << " " << c.nom_compte;
}

TEST(JugementBureau, LUtilisateurDeLaSession) {
  struct Cas {
    long long uid;
    const char* sudo;
    const char* pkexec;
    long long attendu;
  };
  const Cas cas[] = {
      {1000, "1001", "1002", 1000}, {0, "1000", nullptr, 1000}, {0, nullptr, "1001", 1001},
      {0, "1000", "1001", 1001},    {0, "abc", nullptr, 0},      {0, "0", "-3", 0},
      {0, nullptr, nullptr, 0},
  };
  for (const Cas& c : cas) EXPECT_EQ(utilisateur_de_la_session(c.uid, c.sudo, c.pkexec), c.attendu) << c.uid;
}

// What /proc shows of a process, in the kernel's forms: a status with its Uid
// line, a command line, and an exe link only where the reader may follow it.
TEST(JugementBureau, LaProvenanceLueDansProc) {
  const fs::path racine = fs::temp_directory_path() / ("sorvane-provenance-" + std::to_string(::getpid()));
  const auto poser = [&](int pid, long long uid, std::string_view argument, const char* exe) {
    const fs::path dossier = racine / std::to_string(pid);
    fs::create_directories(dossier);
    std::ofstream(dossier / "status") << "Name:\ttracker-miner-f\nUmask:\t0022\nState:\tS (sleeping)\nPid:\t" << pid
                                      << "\nUid:\t" << uid << "\t" << uid << "\t" << uid << "\t" << uid << "\n";
    std::ofstream(dossier / "cmdline", std::ios::binary) << argument << std::string_view("\0--x\0", 5);
    if (exe) fs::create_symlink(exe, dossier / "exe");
    return dossier.string();
  };
  // The system's indexer as root started it, its exe unreadable to the user:
  // the first argument, which only root could write, stands for it.
  const auto racine_lu = provenance_du_processus("tracker-miner-f", poser(10, 0, "/usr/libexec/tracker-miner-fs-3", nullptr), 1000);
  EXPECT_EQ(racine_lu.compte, CompteProprietaire::systeme);
  EXPECT_EQ(racine_lu.origine, O::systeme);
  EXPECT_EQ(racine_lu.fichier, "tracker-miner-fs-3");
  // Another account's: its first argument proves nothing.
  const auto autre = provenance_du_processus("tracker-miner-f", poser(11, 4242, "/usr/libexec/tracker-miner-fs-3", nullptr), 1000);
  EXPECT_EQ(autre.compte, CompteProprietaire::autre);
  EXPECT_EQ(autre.origine, O::inconnue);
  EXPECT_TRUE(juger_bureau("tracker-miner-f", autre, false).autre_compte);
  // The user's own, followed through its link.
  const auto mien = provenance_du_processus("tracker-miner-f", poser(12, 1000, "tracker-miner-fs-3", "/usr/libexec/tracker-miner-fs-3 (deleted)"), 1000);
  EXPECT_EQ(mien.compte, CompteProprietaire::utilisateur);
  EXPECT_EQ(mien.origine, O::systeme);
  EXPECT_EQ(mien.fichier, "tracker-miner-fs-3");
  EXPECT_EQ(juger_bureau("tracker-miner-f", mien, false).composant, trouver_fantome("tracker-miner-fs-3"));
  // A bare first argument names the program without placing it.
  const auto nu = provenance_du_processus("tracker-miner-f", poser(13, 0, "tracker-miner-fs-3", nullptr), 1000);
  EXPECT_EQ(nu.origine, O::inconnue);
  EXPECT_EQ(nu.fichier, "tracker-miner-fs-3");
  // A process gone meanwhile tells nothing.
  const auto parti = provenance_du_processus("x", (racine / "99").string(), 1000);
  EXPECT_EQ(parti.compte, CompteProprietaire::inconnu);
  EXPECT_EQ(parti.origine, O::inconnue);
  fs::remove_all(racine);
}

TEST(OrigineProgramme, LueDuLienExeSousUneRacine) {
  const fs::path racine = fs::temp_directory_path() / ("sorvane-exe-" + std::to_string(::getpid()));
  fs::create_directories(racine / "proc/10");
  fs::create_directories(racine / "proc/11");
  fs::create_directories(racine / "proc/12");
  // The links may dangle: the expected answers depend on the text of the link, so neither program
  // has to exist on the machine.
  fs::create_symlink("/usr/bin/gnome-shell", racine / "proc/10/exe");
  fs::create_symlink("/tmp/gnome-shell", racine / "proc/11/exe");
  EXPECT_EQ(origine_du_processus("gnome-shell", (racine / "proc/10").string()), O::systeme);
  EXPECT_EQ(origine_du_processus("gnome-shell", (racine / "proc/11").string()), O::ailleurs);
  // Process 12 has a folder without an exe link and 13 has no folder at all; both come out as
  // unknown, not as from elsewhere.
  EXPECT_EQ(origine_du_processus("gnome-shell", (racine / "proc/12").string()), O::inconnue);
  EXPECT_EQ(origine_du_processus("gnome-shell", (racine / "proc/13").string()), O::inconnue);
  EXPECT_EQ(programme_du_processus((racine / "proc/11").string()), "/tmp/gnome-shell");
  fs::remove_all(racine);
  // This test's own program lies in the build tree.
  EXPECT_EQ(origine_du_processus("tests_common", "/proc/self"), O::ailleurs);
}

// Lowering each "(PID" in a name leaves the engine's own as the single match on the line, so a
// program called "sh (PID 5927)" cannot pass off its number. A PID without the bracket before it
// stays as it is.
TEST(LigneProcessus, UnNomNeFabriquePasLeMotif) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"firefox", "firefox"},
      {"sh (PID 5927)", "sh (pid 5927)"},
      {"(PID(PID", "(pid(pid"},
      {"(pid 3)", "(pid 3)"},
      {"PID 4", "PID 4"},
      {"", ""},
  };
  for (const auto& [nom, ecrit] : cas) EXPECT_EQ(nom_sur_ligne(nom), ecrit) << nom;
}

// The last well-formed "(PID n)" gives the number and what precedes it, trimmed, gives the name:
// "sh (PID 5927) (PID 1234)" reads as "sh (PID 5927)" and 1234. A later malformed group is passed
// over, so "x (PID 7) (PID abc)" gives 7.
TEST(LigneProcessus, LeDernierNumeroEstCeluiDuMoteur) {
  struct Cas {
    std::string_view ligne;
    bool lu;
    std::string nom;
    // Empty with lu true means that the marker was found but no usable number: letters, a missing
    // space, a space before the closing bracket, or a value too large for long long.
    std::optional<long long> pid;
  };
  const Cas cas[] = {
      {"firefox (PID 4242) : 97.5% d'un coeur", true, "firefox", 4242},
      // A forged name in a document of an older engine, and as this one writes it.
      {"sh (PID 5927) (PID 1234) : 99.0% d'un coeur", true, "sh (PID 5927)", 1234},
      {"sh (pid 5927) (PID 1234) : 99.0% d'un coeur", true, "sh (pid 5927)", 1234},
      {"(PID 12) : 40.0% d'un coeur", true, "", 12},
      {"Web Content (PID abc) : x", true, "Web Content", std::nullopt},
      {"x (PID 7) (PID abc) : x", true, "x", 7},
      {"  gnome shell   (PID\t77) : x", true, "gnome shell", 77},
      {"x (PID 99999999999999999999) : x", true, "x", std::nullopt},
      {"x (PID7) : x", true, "x", std::nullopt},
      {"x (PID 7 ) : x", true, "x", std::nullopt},
      {"sans numero", false, "", std::nullopt},
      {"", false, "", std::nullopt},
  };
  for (const Cas& c : cas) {
    const auto lu = lire_ligne_processus(c.ligne);
    ASSERT_EQ(lu.has_value(), c.lu) << c.ligne;
    if (!lu) continue;
    EXPECT_EQ(lu->nom, c.nom) << c.ligne;
    EXPECT_EQ(lu->pid, c.pid) << c.ligne;
  }
}

}  // namespace
