// Progress lines on standard output (read by the application) and step lines on
// standard error (for a person watching a terminal).
#pragma once

#include <string_view>

namespace sorvane::moteur {

// "PROGRES|<etape>|<total>|<libelle>", flushed at once.
void avancer_progres(int etape, int total, std::string_view libelle);
void ecrire_etape(std::string_view texte);
// "ATTENTE|<millisecondes>|<quoi>", right after the progress line of a step that
// keeps the reader waiting: how long it is expected to take and what it waits
// for, so that the application's bar moves on meanwhile and says why.
void annoncer_attente(int millisecondes, std::string_view quoi);

}  // namespace sorvane::moteur
