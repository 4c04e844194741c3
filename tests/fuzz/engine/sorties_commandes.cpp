// What the verification commands print, counted by the engine: debsums and dpkg
// --verify (apt), rpm -Va (dnf), pacman -Qkk and any other tool's lines, and smartctl's
// JSON verdict. The first byte picks the command; the texts are its standard
// output, then its standard error.

#include <array>

#include "engine/disques_detail.h"
#include "engine/regles_materiel_detail.h"
#include "harnais.h"

using namespace sorvane::moteur;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  // Modes 0 to 4 kept what they were when dpkg came: the stored inputs still mean the same.
  static const std::array<std::string, 6> OUTILS = {"debsums", "rpm", "pacman", "zypper", "", "dpkg"};
  const auto choix = sorvane::fuzz::choisir(donnees, taille, 6);
  if (!choix) return 0;
  if (choix->mode == 4) {
    detail::_etat_smart(choix->reste);
    return 0;
  }
  const auto textes = sorvane::fuzz::morceaux(choix->reste, 2);
  const ResultatCommande resultat{1, std::string(textes[0]), std::string(textes.size() > 1 ? textes[1] : "")};
  const std::string& outil = OUTILS[choix->mode];
  const VerificationPaquets verification{outil, {outil}, "reinstaller <paquet>"};
  juger_paquets(verification, detail::_compter_alteres(outil, resultat));
  return 0;
}
