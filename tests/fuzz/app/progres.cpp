// What the application reads of a running engine: its progress lines on
// standard output, and the reason of a failure from its error output.

#include <QString>

#include "bridge/moteur.h"
#include "harnais.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const QString sortie = QString::fromUtf8(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
  for (const QString& ligne : sortie.split(QChar(u'\n'))) lire_ligne_progres(ligne);
  raison_interruption(sortie, 1);
  return 0;
}
