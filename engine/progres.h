// Progress lines on standard output (read by the application) and step lines on
// standard error (for a person watching a terminal).
#pragma once

#include <string_view>

namespace sorvane::moteur {

// "PROGRES|<etape>|<total>|<libelle>", flushed at once.
void avancer_progres(int etape, int total, std::string_view libelle);
void ecrire_etape(std::string_view texte);

}  // namespace sorvane::moteur
