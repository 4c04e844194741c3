// Debian 12's GNOME, KDE Plasma and XFCE packages, fetched and unpacked into a
// fixture root (each desktop's folder, and EXTRAS for common add-ons) by
// autostart.py beside this file, from its cache outside the repository. ctest
// runs each test in a process of its own: the root is unpacked once into the
// build tree, then reused. The helper exits 77 when the archive cannot be
// reached. The test program defines SORVANE_PYTHON and SORVANE_REEL (this
// folder).
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace sorvane::essais {

struct RacineDebian {
  std::optional<std::string> dossier;
  int statut = 0;
};

// Unpacked into `cible` at the first call of the process.
inline const RacineDebian& racine_debian(const std::string& cible) {
  namespace fs = std::filesystem;
  static const RacineDebian racine = [&cible] {
    RacineDebian r;
    std::error_code erreur;
    if (fs::is_directory(cible + "/GNOME", erreur)) {
      r.dossier = cible;
      return r;
    }
    fs::create_directories(fs::path(cible).parent_path(), erreur);
    std::string modele = cible + "-XXXXXX";
    if (::mkdtemp(modele.data()) == nullptr) {
      r.statut = -1;
      return r;
    }
    const std::string commande = std::string("'") + SORVANE_PYTHON + "' '" + SORVANE_REEL +
                                 "/autostart.py' installer '" + modele + "' >&2";
    const int brut = std::system(commande.c_str());
    r.statut = WIFEXITED(brut) ? WEXITSTATUS(brut) : -1;
    // Another test process may have finished first: its root serves as well.
    if (r.statut == 0 && (::rename(modele.c_str(), cible.c_str()) == 0 ||
                          fs::is_directory(cible + "/GNOME", erreur)))
      r.dossier = cible;
    else if (r.statut == 0)
      r.statut = -1;
    fs::remove_all(modele, erreur);
    return r;
  }();
  return racine;
}

}  // namespace sorvane::essais
