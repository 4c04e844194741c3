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

}  // namespace sorvane::moteur
