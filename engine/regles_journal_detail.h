// Inside rules R3, R4 and R5; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "commande.h"
#include "regles_journal.h"

namespace sorvane::moteur::detail {

// Kernel journal lines of the last days that match the pattern; nothing when the
// journal cannot be read.
std::optional<int> _journalctl_depuis(int jours, std::string_view motif);
// The journal count from a finished journalctl; nothing unless status 0 or 1.
std::optional<int> _compter_journal(const std::optional<ResultatCommande>& resultat);

struct Demarrage {
  std::optional<long long> index;
  std::optional<double> derniere_entree_us;
};
// Nothing when the listing is not a JSON array of starts.
std::optional<std::vector<Demarrage>> _analyser_demarrages(std::string_view json);

}  // namespace sorvane::moteur::detail
