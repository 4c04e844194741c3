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
#include "interface/boites_carte.h"
#include "interface/carte_surveillance.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/fenetre_principale.h"
#include "interface/theme.h"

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
  repondre_aux_boites_carte([](const BoiteCarte& boite) {
    QString ligne = QStringLiteral("BOITE|%1|%2").arg(boite.titre, boite.message);
    ligne.replace(u'\n', QStringLiteral("\\n"));
    std::printf("%s\n", ligne.toUtf8().constData());
    std::fflush(stdout);
    return false;
  });
  // Turning monitoring on would install a service in the user's session.
  bool surveillance = false;
  CarteSurveillance::definir_operations({[&surveillance] { return surveillance; },
                                         [&surveillance] { return surveillance = true; },
                                         [&surveillance] { return !(surveillance = false); },
                                         [] { return QString(); }, [] { return std::optional<bool>(false); }});

  FenetrePrincipale principale;
  principale.move(0, 0);
  principale.show();

  const QString home = qEnvironmentVariable("HOME");
  OperationsNettoyage operations;
  operations.estimer = [] { return EstimationNettoyage{qint64(350) * 1024 * 1024, 4, 0, 0, {}}; };
  operations.analyser = [home](int) {
    return std::vector<ElementVolumineux>{{home + "/Videos/Vacances 2019", qint64(6) << 30, true},
                                          {home + "/Downloads/ubuntu.iso", 4'700'000'000, false}};
  };
  operations.nettoyer = [](const EstimationNettoyage&) { return ResultatNettoyage{}; };
  operations.envoyer = [](const std::vector<ElementVolumineux>&) { return ResultatNettoyage{}; };
  auto* liberer = new FenetreLibererPlace(nullptr, operations);
  liberer->setAttribute(Qt::WA_DeleteOnClose);
  liberer->setModal(false);
  liberer->move(740, 0);
  liberer->show();

  QSocketNotifier entree(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&entree, &QSocketNotifier::activated, &application, [&entree] {
    char octet;
    if (::read(STDIN_FILENO, &octet, 1) <= 0) {
      entree.setEnabled(false);
      QApplication::quit();
    }
  });
  // Closing the main window must not end the run before the bus has seen it.
  QApplication::setQuitOnLastWindowClosed(false);
  QMetaObject::invokeMethod(
      &application,
      [] {
        std::printf("PRET\n");
        std::fflush(stdout);
      },
      Qt::QueuedConnection);
  const int code = QApplication::exec();
  arreter_travaux();
  return code;
}
