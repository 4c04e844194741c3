// Progress lines on standard output (read by the application) and step lines on
// standard error (for a person watching a terminal).
#pragma once

#include <string>

namespace sorvane::moteur {

inline constexpr int _ETAPE_TOTALE = 13;
extern int _etape_courante;

void avancer_progres(const std::string& libelle);
void ecrire_etape(const std::string& texte);

}  // namespace sorvane::moteur
