// Debian 12's GNOME, KDE Plasma and XFCE packages, fetched and unpacked into a
// fixture root (each desktop's folder, and EXTRAS for common add-ons) by
// autostart.py beside this file, from its cache outside the repository;
// Debian's firefox-esr likewise by firefox.py. ctest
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

// The root that `script installer ROOT` (a helper beside this file) prepares,
// unpacked into `cible` at the first call of the process; `temoin` is a path
// inside that exists once it is ready.
inline RacineDebian preparer_racine(const std::string& script, const std::string& cible,
                                    const std::string& temoin) {
  namespace fs = std::filesystem;
  RacineDebian r;
  std::error_code erreur;
  if (fs::exists(cible + "/" + temoin, erreur)) {
    r.dossier = cible;
    return r;
  }
  fs::create_directories(fs::path(cible).parent_path(), erreur);
  std::string modele = cible + "-XXXXXX";
  if (::mkdtemp(modele.data()) == nullptr) {
    r.statut = -1;
    return r;
  }
  const std::string commande = std::string("'") + SORVANE_PYTHON + "' '" + SORVANE_REEL + "/" +
                               script + "' installer '" + modele + "' >&2";
  const int brut = std::system(commande.c_str());
  r.statut = WIFEXITED(brut) ? WEXITSTATUS(brut) : -1;
  // Another test process may have finished first: its root serves as well.
  if (r.statut == 0 &&
      (::rename(modele.c_str(), cible.c_str()) == 0 || fs::exists(cible + "/" + temoin, erreur)))
    r.dossier = cible;
  else if (r.statut == 0)
    r.statut = -1;
  fs::remove_all(modele, erreur);
  return r;
}

inline const RacineDebian& racine_debian(const std::string& cible) {
  static const RacineDebian racine = preparer_racine("autostart.py", cible, "GNOME");
  return racine;
}

}  // namespace sorvane::essais
