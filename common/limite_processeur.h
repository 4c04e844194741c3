// The processor limit on Linux, as the application and its administrator
// helper both see it: the kernel's cpufreq policies, the cap each gets for a
// percentage, and which percentages are accepted at all. No Qt: the helper
// runs as root and stays small.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/lecture.h"

namespace sorvane {

// The lowest limit ever applied: below it the computer gets so slow that it
// looks broken.
inline constexpr int PLANCHER_LIMITE_CPU = 50;

// Where the kernel lists one folder per cpufreq policy (policy0, policy4...).
inline constexpr std::string_view DOSSIER_CPUFREQ = "/sys/devices/system/cpu/cpufreq";

// One cpufreq policy: a group of processors that share their speed settings.
// Frequencies in kHz, as sysfs gives them.
struct PolitiqueFrequence {
  std::string dossier;                   // .../cpufreq/policy0
  long long max_materiel = 0;            // cpuinfo_max_freq: what the hardware can do
  long long min_materiel = 0;            // cpuinfo_min_freq, 0 when unknown
  std::optional<long long> max_reglage;  // scaling_max_freq: the cap in force

  friend bool operator==(const PolitiqueFrequence&, const PolitiqueFrequence&) = default;
};

// The percentage given to the helper: decimal digits only, from
// PLANCHER_LIMITE_CPU to 100. Anything else is refused before any file is
// touched.
inline std::optional<int> lire_pourcentage_limite(std::string_view texte) {
  if (texte.empty() || texte.size() > 3 ||
      !std::all_of(texte.begin(), texte.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto valeur = lire_entier(texte);
  if (!valeur || *valeur < PLANCHER_LIMITE_CPU || *valeur > 100) return std::nullopt;
  return static_cast<int>(*valeur);
}

// The cap of a policy at `pourcentage` of its hardware maximum, rounded down to
// the kHz, never below the hardware minimum; 100 is the maximum itself.
inline long long plafond_khz(const PolitiqueFrequence& politique, int pourcentage) {
  // In two parts, so that no maximum sysfs may show overflows the product.
  const long long plafond = politique.max_materiel / 100 * pourcentage +
                            politique.max_materiel % 100 * pourcentage / 100;
  return std::min(politique.max_materiel, std::max(plafond, politique.min_materiel));
}

// Whether every policy is held below its hardware maximum: a limit is in
// force. After a restart the kernel starts again from the maximum.
inline bool processeur_plafonne(const std::vector<PolitiqueFrequence>& politiques) {
  return !politiques.empty() &&
         std::all_of(politiques.begin(), politiques.end(), [](const PolitiqueFrequence& p) {
           return p.max_reglage && *p.max_reglage < p.max_materiel;
         });
}

namespace detail_cpufreq {

// A short sysfs value: a whole number and its line feed.
inline std::optional<long long> lire_khz(const std::filesystem::path& chemin) {
  std::error_code erreur;
  if (!std::filesystem::is_regular_file(chemin, erreur)) return std::nullopt;
  // sysfs is Linux's, where string() is the path's own bytes; Windows, whose paths
  // are wide, only compiles this.
  std::FILE* fichier = std::fopen(chemin.string().c_str(), "re");
  if (fichier == nullptr) return std::nullopt;
  char tampon[32] = {};
  const std::size_t lu = std::fread(tampon, 1, sizeof tampon - 1, fichier);
  std::fclose(fichier);
  const auto valeur = lire_entier_souple(std::string_view(tampon, lu));
  if (!valeur || *valeur < 0) return std::nullopt;
  return valeur;
}

inline bool nom_de_politique(std::string_view nom) {
  constexpr std::string_view prefixe = "policy";
  if (nom.size() <= prefixe.size() || nom.substr(0, prefixe.size()) != prefixe) return false;
  nom.remove_prefix(prefixe.size());
  return std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace detail_cpufreq

// The policies below `racine` (empty for "/") whose hardware maximum can be
// read, in the order of their numbers. None when the kernel has no cpufreq
// (most virtual machines, some old or small boards).
inline std::vector<PolitiqueFrequence> lister_politiques(std::string_view racine) {
  namespace fs = std::filesystem;
  std::vector<std::pair<long long, PolitiqueFrequence>> trouvees;
  std::error_code erreur;
  fs::directory_iterator iterateur(std::string(racine) + std::string(DOSSIER_CPUFREQ), erreur);
  if (erreur) return {};
  for (const fs::directory_iterator fin; iterateur != fin; iterateur.increment(erreur)) {
    if (erreur) break;
    const std::string nom = iterateur->path().filename().string();
    if (!detail_cpufreq::nom_de_politique(nom)) continue;
    PolitiqueFrequence politique;
    politique.dossier = iterateur->path().string();
    const auto max = detail_cpufreq::lire_khz(iterateur->path() / "cpuinfo_max_freq");
    if (!max || *max <= 0) continue;
    politique.max_materiel = *max;
    politique.min_materiel =
        detail_cpufreq::lire_khz(iterateur->path() / "cpuinfo_min_freq").value_or(0);
    politique.max_reglage = detail_cpufreq::lire_khz(iterateur->path() / "scaling_max_freq");
    trouvees.emplace_back(lire_entier(std::string_view(nom).substr(6)).value_or(0),
                          std::move(politique));
  }
  std::sort(trouvees.begin(), trouvees.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PolitiqueFrequence> politiques;
  for (auto& [numero, politique] : trouvees) politiques.push_back(std::move(politique));
  return politiques;
}

}  // namespace sorvane
