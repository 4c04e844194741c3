#include "progres.h"

#include <cstdio>

namespace sorvane::moteur {

void avancer_progres(int etape, int total, std::string_view libelle) {
  std::printf("PROGRES|%d|%d|%.*s\n", etape, total, static_cast<int>(libelle.size()),
              libelle.data());
  // The application moves its progress bar as each line arrives.
  std::fflush(stdout);
}

void annoncer_attente(int millisecondes, std::string_view quoi) {
  std::printf("ATTENTE|%d|%.*s\n", millisecondes, static_cast<int>(quoi.size()), quoi.data());
  std::fflush(stdout);
}

void ecrire_etape(std::string_view texte) {
  std::fprintf(stderr, "  ... %.*s\n", static_cast<int>(texte.size()), texte.data());
  std::fflush(stderr);
}

}  // namespace sorvane::moteur
