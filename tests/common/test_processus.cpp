// What tells the desktop's own components from programs that bear their names,
// and the technical line of a process, written by the engine and read by the
// application.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

// The two functions answer different questions about one name: systemd holds the session without
// being a desktop component, and plasmashell is a component that does not hold it.
TEST(ComposantsSession, JugesParLeProgrammeEtPasParLeNomSeul) {
  struct Cas {
    std::string_view nom;
    O origine;
    // Changes the answer for gnome-shell, which holds the session under Wayland and not otherwise;
    // Xorg holds it with this flag off.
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
      {"plasmashell", O::systeme, true, false, true},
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
    // The lookup returns a pointer, null when there is no match. It takes no Wayland flag, so both
    // gnome-shell rows of the system expect true.
    EXPECT_EQ(composant_du_bureau(c.nom, c.origine) != nullptr, c.composant) << c.nom;
  }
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
