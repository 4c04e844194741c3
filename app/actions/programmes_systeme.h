#pragma once

// Which programs may be run for the administrator, and where they are found.
// Whatever pkexec runs as root, and pkexec itself, is a file that only root
// can change, named by its full path: never a program found through the
// user's search path, where anything running as the user could have put a
// pkexec, a systemctl or a cpupower of its own (~/.local/bin comes first on
// many desktops) and been handed the administrator's password.

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sorvane {

// The folders of the system's own programs, searched in this order. Only root
// writes to them on every common distribution. /usr/local/bin is left out: on
// Debian /usr/local is writable by the "staff" group.
inline constexpr std::string_view DOSSIERS_PROGRAMMES_SYSTEME[] = {"/usr/bin", "/usr/sbin", "/bin", "/sbin"};

// What lstat says of one entry on the way to a program: no link is followed.
struct EtatEntree {
  enum class Genre { absent, fichier, dossier, autre };
  Genre genre = Genre::absent;
  unsigned proprietaire = 0;  // uid
  unsigned mode = 0;          // permission bits, set-id and sticky bits included
};

// Whether only root can change this entry: it belongs to root, and neither its
// group nor others may write to it (a sticky folder such as /tmp included).
bool modifiable_par_root_seul(const EtatEntree& entree);

// Whether a program may be run as root: a regular file that can be executed,
// and it and every folder above it, up to "/", changeable by root alone.
// `dossiers` lists those folders, each entry as lstat gives it.
bool programme_de_confiance(const EtatEntree& programme, std::span<const EtatEntree> dossiers);

// The path `chemin` with every link resolved, when the program there passes
// programme_de_confiance; none otherwise (absent, or not root's alone). What is
// run is then exactly the file that was checked: no folder on its way can be
// swapped by anyone but root.
std::optional<std::string> chemin_de_confiance(const std::string& chemin);

// The first program named `nom` in `dossiers` that chemin_de_confiance accepts,
// as its resolved path. The search path is never read. A name holding a "/"
// is refused.
std::optional<std::string> trouver_programme_systeme(std::string_view nom, std::span<const std::string_view> dossiers);

// For the backends. The system's program `nom` from DOSSIERS_PROGRAMMES_SYSTEME,
// empty when there is none that root alone controls.
QString programme_systeme(const QString& nom);
// The file at `chemin` (this project's helper, beside the application) when it
// may be run as root; empty otherwise. A helper in a build tree, or anywhere
// its user could change it, is refused.
QString programme_pour_administrateur(const QString& chemin);

// Test programs only. Their fake system programs live in folders of the test's
// own, which no ownership check could pass and which must never be the real
// ones. A test program defines this function (tests/support): `dossier` is then
// searched instead of the system's folders, and a file below `racine` counts as
// root's. The shipped programs do not define it, the weak reference stays
// null, and nothing outside the program (no variable, no file) can change what
// they run.
struct ProgrammesEssais {
  std::string dossier;
  std::string racine;
};
ProgrammesEssais programmes_essais() __attribute__((weak));

}  // namespace sorvane
