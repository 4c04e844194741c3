#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "bridge/travaux.h"
#include "interface/fenetre_principale.h"
#include "interface/mascotte.h"
#include "interface/theme.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <shobjidl.h>
#endif

int main(int argc, char** argv) {
  using namespace sorvane;
  // Before anything reads a setting: they are then all at their one place.
  migrer_anciens_reglages();
  charger_langue();
#ifdef Q_OS_WIN
  // Groups the windows under the application's own icon in the taskbar.
  SetCurrentProcessExplicitAppUserModelID(L"Kestrova.Sorvane.Tavuro.1");
#endif
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sorvane"));
  QApplication::setOrganizationName(QStringLiteral("Kestrova"));
  // The installed desktop entry's name: Wayland compositors match the running
  // window to its launcher, and so to its icon, by this id.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrova.Sorvane"));
  traduire_qt();
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  if (!icone_application().isNull()) QApplication::setWindowIcon(icone_application());

  FenetrePrincipale fenetre;
  fenetre.show();
  const int code = application.exec();
  // Leaving during an analysis: the registry has stopped the engine on
  // aboutToQuit; what may still run is never destroyed while it runs.
  arreter_travaux();
  return code;
}
