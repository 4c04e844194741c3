// What the fuzzing harnesses share: their entry point, one input cut into
// several texts, and a scratch folder where a harness lays the files that a
// probe reads.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace sorvane::fuzz {

inline std::string_view texte(const std::uint8_t* donnees, std::size_t taille) {
  return {reinterpret_cast<const char*>(donnees), taille};
}

// The ASCII record separator cuts an input into the texts of one call: rare in
// the files read, easy to write in a seed (printf '\x1e').
inline constexpr char SEPARATEUR = '\x1e';

// At most `nb` texts, the last one taking the rest, separators included. An
// input with fewer separators gives fewer texts: the files it leaves out are
// absent.
inline std::vector<std::string_view> morceaux(std::string_view entree, std::size_t nb) {
  std::vector<std::string_view> resultat;
  while (resultat.size() + 1 < nb) {
    const auto fin = entree.find(SEPARATEUR);
    if (fin == std::string_view::npos) break;
    resultat.push_back(entree.substr(0, fin));
    entree.remove_prefix(fin + 1);
  }
  resultat.push_back(entree);
  return resultat;
}

// The first byte picks what an input exercises; the rest is its text.
struct Choix {
  unsigned mode = 0;
  std::string_view reste;
};
inline std::optional<Choix> choisir(const std::uint8_t* donnees, std::size_t taille, unsigned nb_modes) {
  if (taille == 0) return std::nullopt;
  return Choix{donnees[0] % nb_modes, texte(donnees + 1, taille - 1)};
}

// One folder per process, in TMPDIR when it is set, else in memory where the
// system has it: the harnesses write files at every input. Never destroyed, so
// that it is still there for the removal at exit (a fuzzer that stops on a
// crash or at its time limit leaves it behind: scripts/fuzz.sh gives each run a
// TMPDIR of its own and empties it).
inline const std::filesystem::path& dossier_de_travail() {
  static const std::filesystem::path* const dossier = [] {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string parent = tmpdir != nullptr && *tmpdir != '\0' ? std::string(tmpdir)
                               : ::access("/dev/shm", W_OK) == 0    ? std::string("/dev/shm")
                                                                    : std::string("/tmp");
    std::string modele = parent + "/sorvane-fuzz-XXXXXX";
    if (::mkdtemp(modele.data()) == nullptr) std::abort();
    const auto* chemin = new std::filesystem::path(modele);
    std::atexit([] {
      std::error_code erreur;
      std::filesystem::remove_all(dossier_de_travail(), erreur);
    });
    return chemin;
  }();
  return *dossier;
}

// Writes `contenu` at `chemin`, its folders created; no content removes the file.
inline void poser(const std::filesystem::path& chemin, std::optional<std::string_view> contenu) {
  std::error_code erreur;
  if (!contenu) {
    std::filesystem::remove(chemin, erreur);
    return;
  }
  std::filesystem::create_directories(chemin.parent_path(), erreur);
  std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
  flux.write(contenu->data(), static_cast<std::streamsize>(contenu->size()));
}

// Lays the texts on the files in order: the i-th text into the i-th file, the
// files beyond the texts removed.
inline void poser_tous(const std::filesystem::path& racine, const std::vector<std::string_view>& fichiers,
                       const std::vector<std::string_view>& textes) {
  for (std::size_t i = 0; i < fichiers.size(); ++i)
    poser(racine / fichiers[i], i < textes.size() ? std::optional(textes[i]) : std::nullopt);
}

}  // namespace sorvane::fuzz
