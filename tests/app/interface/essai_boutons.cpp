// The main window and the free-space window on a real display, for a client of
// the accessibility bus to press every button of every window (boutons_atspi.py).
// The session is the one the environment names (HOME, XDG_*, SORVANE_RACINE);
// SORVANE_ESSAI_APPLICATION is the application folder (its fake engine), and
// SORVANE_ESSAI_COMMANDES the folder of fake system programs that stands for
// the system's own, so that nothing pressed here reaches the machine. The cards'
// questions are answered "no" and each box printed, one line:
//
//   BOITE|title|message
//
// The free-space window's slow work and its deletions are fakes too. "PRET" is
// printed once the windows are up; the program ends when its standard input
// closes.

#include "actions/programmes_systeme.h"
#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "bridge/travaux.h"
#include "interface/carte_surveillance.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/fenetre_principale.h"
#include "interface/theme.h"
#include "essai_bus.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace sorvane {

ProgrammesEssais programmes_essais() {
  return {qEnvironmentVariable("SORVANE_ESSAI_COMMANDES").toStdString(),
          qEnvironmentVariable("SORVANE_ESSAI_COMMANDES").toStdString()};
}

}  // namespace sorvane

int main(int argc, char** argv) {
  using namespace sorvane;
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  definir_dossier_application(qEnvironmentVariable("SORVANE_ESSAI_APPLICATION"));
  definir_langue(QStringLiteral("fr"));
  essai::imprimer_les_boites();
  // Turning monitoring on would install a service in the user's session.
  bool surveillance = false;
  CarteSurveillance::definir_operations({[&surveillance] { return surveillance; },
                                         [&surveillance] { return surveillance = true; },
                                         [&surveillance] { return !(surveillance = false); },
                                         [] { return QString(); }, [] { return std::optional<bool>(false); }, [] { return true; }});

  FenetrePrincipale principale;
  principale.move(0, 0);
  principale.show();

  const QString home = qEnvironmentVariable("HOME");
  auto* liberer = new FenetreLibererPlace(nullptr, essai::operations_factices(home));
  liberer->setAttribute(Qt::WA_DeleteOnClose);
  liberer->setModal(false);
  liberer->move(740, 0);
  liberer->show();

  QSocketNotifier entree(STDIN_FILENO, QSocketNotifier::Read);
  essai::quitter_quand_l_entree_se_ferme(entree);
  // Closing the main window must not end the run before the bus has seen it.
  QApplication::setQuitOnLastWindowClosed(false);
  QMetaObject::invokeMethod(&application, essai::annoncer_pret, Qt::QueuedConnection);
  const int code = QApplication::exec();
  arreter_travaux();
  return code;
}
