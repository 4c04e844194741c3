// The autostart window and the free-space window, shown on a real display for
// a client of the accessibility bus to drive (cases_atspi.py). The session is
// the one the environment names (HOME, XDG_CONFIG_HOME, SORVANE_RACINE...);
// the free-space window's slow work is replaced by three items answered at
// once. With --reel, only the free-space window, on the real operations and
// the environment's home and trash (corbeille_atspi.py). Each box a window
// would open is printed instead, one line:
//
//   BOITE|title|message
//
// "PRET" is printed once both windows are up and the autostart list is shown; the program ends when its
// standard input closes.

#include "bridge/i18n.h"
#include "bridge/travaux.h"
#include "interface/fenetre_demarrage.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/theme.h"
#include "essai_bus.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  using namespace sorvane;
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  definir_langue(QStringLiteral("fr"));
  essai::imprimer_les_boites();

  const bool reel = QApplication::arguments().contains(QStringLiteral("--reel"));
  FenetreDemarrage demarrage;
  if (!reel) {
    demarrage.setModal(false);
    demarrage.move(0, 0);
    demarrage.show();
  }

  const QString home = qEnvironmentVariable("HOME");
  const OperationsNettoyage operations = reel ? OperationsNettoyage{} : essai::operations_factices(home);
  FenetreLibererPlace liberer(nullptr, operations);
  liberer.setModal(false);
  liberer.move(reel ? 0 : 600, 0);
  liberer.show();

  QSocketNotifier entree(STDIN_FILENO, QSocketNotifier::Read);
  essai::quitter_quand_l_entree_se_ferme(entree);
  // Once the autostart list, read by a worker, is on screen.
  const auto pret = essai::annoncer_pret;
  if (demarrage.liste_chargee())
    QMetaObject::invokeMethod(&application, pret, Qt::QueuedConnection);
  else
    QObject::connect(&demarrage, &FenetreDemarrage::chargee, &application, pret, Qt::QueuedConnection);
  const int code = QApplication::exec();
  arreter_travaux();
  return code;
}
