#include "nombres.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sorvane::moteur {

double arrondir(double valeur, int places) {
  if (!std::isfinite(valeur)) return valeur;
  // to_chars with a precision is exact on the binary value and breaks exact ties
  // to even, which is precisely the rounding the report promises.
  std::array<char, 400> tampon{};
  const auto ecrit = std::to_chars(tampon.data(), tampon.data() + tampon.size(), valeur,
                                   std::chars_format::fixed, places);
  double resultat = valeur;
  std::from_chars(tampon.data(), ecrit.ptr, resultat);
  return resultat == 0.0 ? 0.0 : resultat;  // no "-0.0" in a report
}

std::string ecrire_decimal(double valeur) {
  if (!std::isfinite(valeur)) return "0.0";
  std::array<char, 400> tampon{};
  const auto ecrit = std::to_chars(tampon.data(), tampon.data() + tampon.size(), valeur,
                                   std::chars_format::fixed);
  std::string texte(tampon.data(), ecrit.ptr);
  if (texte.find('.') == std::string::npos) texte += ".0";
  return texte;
}

std::string ecrire_milliers(long long valeur, bool francais) {
  const std::string chiffres = std::to_string(valeur);
  const std::size_t debut = chiffres.front() == '-' ? 1 : 0;
  std::string texte = chiffres.substr(0, debut);
  for (std::size_t i = debut; i < chiffres.size(); ++i) {
    if (i > debut && (chiffres.size() - i) % 3 == 0) texte += francais ? "\u00a0" : ",";
    texte += chiffres[i];
  }
  return texte;
}

}  // namespace sorvane::moteur
