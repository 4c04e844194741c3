// What the verification commands print, counted by the engine: debsums (apt),
// rpm -Va (dnf), pacman -Qkk and any other manager's lines, and smartctl's
// JSON verdict. The first byte picks the command; the texts are its standard
// output, then its standard error.

#include <array>

#include "engine/disques_detail.h"
#include "engine/regles_materiel_detail.h"
#include "harnais.h"

using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  static const std::array<std::string, 4> GESTIONNAIRES = {"apt", "dnf", "pacman", "zypper"};
  const auto choix = sorvane::fuzz::choisir(donnees, taille, 5);
  if (!choix) return 0;
  if (choix->mode == 4) {
    detail::_etat_smart(choix->reste);
    return 0;
  }
  const auto textes = sorvane::fuzz::morceaux(choix->reste, 2);
  const ResultatCommande resultat{1, std::string(textes[0]), std::string(textes.size() > 1 ? textes[1] : "")};
  const std::string& gestionnaire = GESTIONNAIRES[choix->mode];
  const VerificationPaquets verification{gestionnaire, {}, "reinstaller <paquet>"};
  juger_paquets(verification, detail::_compter_alteres(gestionnaire, resultat));
  return 0;
}
