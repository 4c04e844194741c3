// The plain test suite's form of a harness: every file of the folders given
// runs once through LLVMFuzzerTestOneInput, in name order. The first folder is
// the seed corpus and must hold files; the others (the crash reproducers) may
// be missing. A crash or a sanitizer report fails the test.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harnais.h"

namespace {

std::vector<std::filesystem::path> fichiers(const std::filesystem::path& dossier) {
  std::vector<std::filesystem::path> liste;
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator(dossier, erreur))
    if (entree.is_regular_file()) liste.push_back(entree.path());
  std::sort(liste.begin(), liste.end());
  return liste;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS [REPRODUCTEURS...]\n", argv[0]);
    return 2;
  }
  std::size_t total = 0;
  for (int i = 1; i < argc; ++i) {
    const auto liste = fichiers(argv[i]);
    if (i == 1 && liste.empty()) {
      std::fprintf(stderr, "%s: no seed in %s\n", argv[0], argv[1]);
      return 1;
    }
    for (const auto& chemin : liste) {
      std::ifstream flux(chemin, std::ios::binary);
      const std::vector<char> contenu((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(contenu.data()), contenu.size());
      ++total;
    }
  }
  std::printf("%zu inputs replayed\n", total);
  return 0;
}
