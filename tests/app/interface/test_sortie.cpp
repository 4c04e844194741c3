// Leaving the application while an analysis runs: the event loop must end at
// once, the engine be stopped and no running worker be destroyed (Qt aborts
// the program on that). Its own program, since it ends its application.
#include "bridge/moteur.h"
#include "bridge/stockage.h"
#include "bridge/travaux.h"
#include "interface/bloc_verdict.h"
#include "interface/carte_surveillance.h"
#include "interface/fenetre_principale.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace sorvane;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir racine;
  qputenv("HOME", racine.filePath("home").toUtf8());
  qputenv("XDG_DATA_HOME", racine.filePath("donnees").toUtf8());
  QDir().mkpath(racine.filePath("home"));
  QDir().mkpath(racine.filePath("application"));
  const QString moteur = racine.filePath("application/sorvane_linux");
  {
    QFile f(moteur);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    // An engine that would work for a minute.
    f.write("#!/bin/sh\nprintf 'PROGRES|1|13|Identification\\n'\nsleep 60\n");
  }
  QFile::setPermissions(moteur, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  definir_dossier_application(racine.filePath("application"));

  QApplication application(argc, argv);
  // Monitoring off, whatever this machine's service manager says.
  CarteSurveillance::definir_operations(
      {[] { return false; }, [] { return false; }, [] { return true; }, [] { return QString(); },
       [] { return std::optional<bool>(false); }, [] { return true; }});
  int code = 0;
  QElapsedTimer chrono;
  {
    FenetrePrincipale fenetre;
    fenetre.show();
    fenetre.bouton()->click();
    QTimer::singleShot(0, [&] {
      if (!QTest::qWaitFor([&] { return fenetre.verdict()->progres()->value() == BlocVerdict::ECHELLE_PAS; }, 10000)) {
        std::fputs("l'analyse n'a pas commence\n", stderr);
        code = 1;
      }
      chrono.start();
      fenetre.close();
    });
    application.exec();
  }
  const qint64 duree = chrono.elapsed();
  if (travaux_en_cours() != 0) {
    std::fputs("un travail tourne encore\n", stderr);
    code = 1;
  }
  if (duree > 5000) {
    std::fprintf(stderr, "sortie trop lente : %lld ms\n", static_cast<long long>(duree));
    code = 1;
  }
  std::printf("sortie en %lld ms\n", static_cast<long long>(duree));
  return code;
}
