// What journalctl prints, as the engine reads it: the month's entries (one JSON
// object a line) and the list of starts (a JSON array), then what the rules
// count of them. The texts are the entries, then the starts.

#include "engine/journal_systeme_detail.h"
#include "engine/regles_journal.h"
#include "harnais.h"

using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto textes = sorvane::fuzz::morceaux(sorvane::fuzz::texte(donnees, taille), 2);
  const std::string entrees(textes[0]);
  const std::string demarrages(textes.size() > 1 ? textes[1] : "");
  detail::_journal_lisible(ResultatCommande{0, entrees, {}});
  auto releve = detail::_releve_de(ResultatCommande{0, entrees, {}});
  detail::_releve_de(ResultatCommande{1, entrees, demarrages});
  if (!releve) return 0;
  releve->demarrages = detail::_demarrages_de(ResultatCommande{0, demarrages, {}});
  // The rules look back from a fixed day, 14 and 30 days.
  constexpr long long maintenant_us = 1765800000LL * 1000000;
  compter_episodes(releve->bridages_us, maintenant_us - 14LL * 86400 * 1000000);
  const double limite = static_cast<double>(maintenant_us) - 2592000.0 * 1000000.0;
  if (couvre(*releve, limite) && releve->demarrages)
    compter_plantages(*releve->demarrages, releve->extinctions_propres, limite);
  return 0;
}
