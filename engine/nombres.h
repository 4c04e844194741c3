// The one place where the engine rounds and writes decimal numbers.
#pragma once

#include <string>

namespace sorvane::moteur {

// Rounds on the exact binary value, exact ties to the even digit: 2.5 -> 2,
// 0.125 -> 0.12, 2.675 -> 2.67 (2.675 is really 2.67499999...).
double arrondir(double valeur, int places);

// Shortest form that reads back to the same value, with at least one decimal:
// 23.0, 12.3, 0.85.
std::string ecrire_decimal(double valeur);

// A count in groups of three digits, as a reader of the language writes it: 1 199
// with a no-break space (never cut at the end of a line) in French, 1,199 in English.
std::string ecrire_milliers(long long valeur, bool francais);

}  // namespace sorvane::moteur
