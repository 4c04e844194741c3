// Runs report-only commands: no shell, a time-out, both pipes drained together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::moteur {

struct ResultatCommande {
  int statut = 0;
  std::string sortie;
  std::string erreur;
};

inline constexpr double DELAI_COMMANDE_DEFAUT = 15.0;

// Full path of an executable file of that name in one of the PATH folders.
std::optional<std::string> trouver_programme(std::string_view nom);
bool programme_trouve(std::string_view nom);

// Nothing when the program cannot be started or overran its time-out (then it and
// everything it started are killed). A non-zero status is a result, not a failure.
std::optional<ResultatCommande> executer_commande(const std::vector<std::string>& commande,
                                                  double timeout = DELAI_COMMANDE_DEFAUT);

}  // namespace sorvane::moteur
