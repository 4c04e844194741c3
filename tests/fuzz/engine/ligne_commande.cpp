// The engine's command line: the arguments are the texts between NUL bytes, as
// a process receives them.

#include <string>
#include <vector>

#include "engine/ligne_commande.h"
#include "harnais.h"

using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::vector<std::string> arguments;
  std::string_view reste = sorvane::fuzz::texte(donnees, taille);
  while (!reste.empty()) {
    const auto fin = reste.find('\0');
    arguments.emplace_back(reste.substr(0, fin));
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
  lire_options(arguments);
  return 0;
}
