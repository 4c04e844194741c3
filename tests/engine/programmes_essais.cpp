// Linked into the engine's test programs only: the tests' PATH, which holds their
// folders of fake tools (and links to the real ones a test wants), stands for the
// system's folders. The shipped engine never reads the PATH for what root runs.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commande.h"

std::vector<std::string> sorvane::moteur::dossiers_programmes_essais() {
  std::vector<std::string> dossiers;
  const char* path = std::getenv("PATH");
  std::string_view reste = path != nullptr ? path : "";
  while (!reste.empty()) {
    const std::size_t fin = reste.find(':');
    const std::string_view dossier = reste.substr(0, fin);
    dossiers.emplace_back(dossier.empty() ? std::string_view(".") : dossier);
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
  return dossiers;
}
