#include "progres.h"

#include <cstdio>

namespace sorvane::moteur {

int _etape_courante = 0;

void avancer_progres(const std::string& libelle) {
  ++_etape_courante;
  std::printf("PROGRES|%d|%d|%s\n", _etape_courante, _ETAPE_TOTALE, libelle.c_str());
  // The application moves its progress bar as each line arrives.
  std::fflush(stdout);
}

void ecrire_etape(const std::string& texte) {
  std::fprintf(stderr, "  ... %s\n", texte.c_str());
  std::fflush(stderr);
}

}  // namespace sorvane::moteur
