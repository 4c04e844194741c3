// What the Debian package check reads: dpkg-query's listing of the packages and
// their files, dpkg --verify's lines, and the record an earlier analysis left in
// the user's cache, which anyone with the account's rights may have edited. Mode 0
// is the listing with the lines, mode 1 the record.

#include <cstdlib>

#include "engine/paquets_dpkg.h"
#include "harnais.h"

using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto choix = sorvane::fuzz::choisir(donnees, taille, 2);
  if (!choix) return 0;
  if (choix->mode == 0) {
    const auto textes = sorvane::fuzz::morceaux(choix->reste, 2);
    const auto paquets = detail::_paquets_installes(textes[0]);
    RegistrePaquets registre;
    for (const auto& p : paquets) registre[p.nom] = {1000, p.version, {}, {}};
    const auto ordre = detail::_a_verifier(paquets, registre, 2000,
                                           [](const PaquetInstalle& p, long long) { return p.fichiers.size() % 2 == 0; });
    for (const auto& lot : detail::_lots(paquets, ordre, 3))
      for (std::size_t i : lot)
        if (i >= paquets.size()) std::abort();
    if (textes.size() > 1)
      for (std::size_t debut = 0; debut < textes[1].size();) {
        const std::size_t fin = textes[1].find('\n', debut);
        detail::_ligne_verification(textes[1].substr(debut, fin - debut));
        if (fin == std::string_view::npos) break;
        debut = fin + 1;
      }
    return 0;
  }
  // What is read back and written again reads back the same.
  const auto registre = detail::_lire_registre(choix->reste, "/r");
  const std::string ecrit = detail::_ecrire_registre(registre, "/r");
  if (detail::_ecrire_registre(detail::_lire_registre(ecrit, "/r"), "/r") != ecrit) std::abort();
  return 0;
}
