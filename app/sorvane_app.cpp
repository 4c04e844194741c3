#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "bridge/travaux.h"
#include "interface/fenetre_principale.h"
#include "interface/mascotte.h"
#include "interface/theme.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef Q_OS_WIN
#include <shobjidl.h>
#endif

namespace {

// Runs its work once the window's first frame is on screen: the window
// exposed, and the paint that the exposure starts done.
class ApresPremiereImage : public QObject {
 public:
  ApresPremiereImage(QWindow* fenetre, std::function<void()> travail)
      : QObject(fenetre), travail_(std::move(travail)) {
    fenetre->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (evenement->type() == QEvent::Expose && static_cast<QWindow*>(objet)->isExposed()) {
      objet->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        travail_();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::function<void()> travail_;
};

void apres_premiere_image(QWidget& fenetre, std::function<void()> travail) {
  if (QWindow* natif = fenetre.windowHandle())
    new ApresPremiereImage(natif, std::move(travail));
  else
    travail();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
#ifdef __GLIBC__
  // Painting the drop shadows takes window-sized scratch images. Once one is
  // freed, glibc raises its mmap threshold past it and serves the next ones
  // from the heap, which it does not give back: the window at rest would keep
  // the peak of its first frames, 2 MB. Holding the threshold at its default
  // keeps them mapped apart and returned as soon as they are freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
  // Qt's painter hands any fill of a hundred lines or more (the mascot, its
  // outline, a shadow) to the global pool of threads, which starts as many as
  // there are processors for it and keeps them half a minute. Fills this small
  // gain nothing from it; one thread does them.
  QThreadPool::globalInstance()->setMaxThreadCount(1);

  FenetrePrincipale fenetre;
  fenetre.show();
  // Decoding the icon's seven sizes would hold the first frame back by a few
  // milliseconds; the window manager takes the icon as well a moment later.
  apres_premiere_image(fenetre, [] {
    if (!icone_application().isNull()) QApplication::setWindowIcon(icone_application());
  });
  const int code = application.exec();
  // Leaving during an analysis: the registry has stopped the engine on
  // aboutToQuit; what may still run is never destroyed while it runs.
  arreter_travaux();
  return code;
}
