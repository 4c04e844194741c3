// The autostart window on a session of N real entries (desktop files written
// into a scratch $XDG_CONFIG_HOME/autostart, N = 100000 by default): how long
// the interface thread is held by opening the window, how long until the list
// shows, the longest the interface waits while the list is scrolled to its end
// in 40 steps, and the peak resident memory. Off screen; run by
// bench/demarrage.sh.
#include "bridge/travaux.h"
#include "interface/fenetre_demarrage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int nombre = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir bac;
  qputenv("HOME", bac.filePath("home").toUtf8());
  qputenv("XDG_CONFIG_HOME", bac.filePath("config").toUtf8());
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  const QString dossier = bac.filePath("config/autostart");
  QDir().mkpath(dossier);
  // Programs that exist, so that every entry is one the user is shown.
  for (int i = 0; i < nombre; ++i) {
    QFile f(QStringLiteral("%1/programme-%2.desktop").arg(dossier).arg(i));
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Programme %1\nExec=/bin/true --%1\n%2")
                .arg(i)
                .arg(i % 3 == 0 ? QStringLiteral("Hidden=true\n") : QString())
                .toUtf8());
  }

  QApplication application(argc, argv);
  QElapsedTimer horloge;
  horloge.start();
  sorvane::FenetreDemarrage fenetre;
  fenetre.show();
  const qint64 ouverture = horloge.elapsed();
  if (!QTest::qWaitFor([&] { return fenetre.liste_chargee(); }, 600000)) return 1;
  const qint64 liste = horloge.elapsed();
  QApplication::processEvents();

  QScrollBar* barre = fenetre.findChild<QScrollArea*>()->verticalScrollBar();
  qint64 pire_pas = 0;
  for (int pas = 1; pas <= 40; ++pas) {
    QElapsedTimer un;
    un.start();
    barre->setValue(static_cast<int>(static_cast<qint64>(barre->maximum()) * pas / 40));
    QApplication::processEvents();
    pire_pas = std::max(pire_pas, un.elapsed());
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu entrées : fenêtre ouverte en %lld ms, liste affichée à %lld ms, "
              "défilement : au plus %lld ms par pas, mémoire maximale %ld Mo\n",
              fenetre.nombre_entrees(), static_cast<long long>(ouverture), static_cast<long long>(liste),
              static_cast<long long>(pire_pas), usage.ru_maxrss / 1024);
  fenetre.close();
  sorvane::arreter_travaux();
  return 0;
}
