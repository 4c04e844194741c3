#include "bridge/travaux.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace sorvane {

namespace {

// It lives on the interface thread, as a child of the application object, and
// is touched on no other thread.
class Registre : public QObject {
 public:
  // An application that ends without quitting its event loop still stops its
  // workers before the registry goes.
  ~Registre() override { arreter(std::chrono::seconds(5)); }

  bool contient(QThread* thread) const {
    return std::find(travaux_.begin(), travaux_.end(), thread) != travaux_.end();
  }

  void ajouter(QThread* thread) {
    travaux_.emplace_back(thread);
    surveiller_fin(thread);
  }

  void retirer(QThread* thread) {
    const auto trouve = std::find(travaux_.begin(), travaux_.end(), thread);
    // A thread detached just as it finished may be reported twice.
    if (!thread || trouve == travaux_.end()) return;
    travaux_.erase(trouve);
    thread->deleteLater();
  }

  void surveiller_fin(QThread* thread) {
    QPointer<QThread> p(thread);
    connect(thread, &QThread::finished, this, [this, p] { retirer(p.data()); });
  }

  std::size_t nombre() const {
    return static_cast<std::size_t>(
        std::count_if(travaux_.begin(), travaux_.end(), [](const QPointer<QThread>& t) { return !t.isNull(); }));
  }

  bool arreter(std::chrono::milliseconds delai);

 private:
  std::vector<QPointer<QThread>> travaux_;
};

QPointer<Registre> registre_actuel;

Registre& registre() {
  if (!registre_actuel) {
    registre_actuel = new Registre;
    if (auto* application = QCoreApplication::instance()) {
      registre_actuel->setParent(application);
      // Destroying a running QThread aborts the program: when the application
      // quits, running engines are stopped and their workers waited for.
      QObject::connect(application, &QCoreApplication::aboutToQuit, registre_actuel.data(),
                       [] { arreter_travaux(); });
    }
  }
  return *registre_actuel;
}

bool Registre::arreter(std::chrono::milliseconds delai) {
  const QDeadlineTimer echeance(delai);
  const std::vector<QPointer<QThread>> copie = travaux_;
  for (const QPointer<QThread>& thread : copie) {
    if (!thread) continue;
    detacher(thread);
    thread->requestInterruption();
  }
  bool tous_finis = true;
  for (const QPointer<QThread>& thread : copie) {
    if (!thread) continue;
    if (!thread->wait(echeance)) {
      tous_finis = false;
      continue;
    }
    // Finished: nothing runs on it any more, so it is deleted here rather
    // than by an event loop that may never run again. Only its own entry
    // goes: those still running stay, to be deleted once they end.
    if (const auto trouve = std::find(travaux_.begin(), travaux_.end(), thread); trouve != travaux_.end())
      travaux_.erase(trouve);
    delete thread.data();
  }
  return tous_finis;
}

}  // namespace

void garder_en_vie(QThread* thread) {
  if (!thread) return;
  Registre& travaux = registre();
  if (!travaux.contient(thread)) travaux.ajouter(thread);
}

void detacher(QThread* thread) {
  if (!thread || !thread->isRunning()) return;
  // Qt cannot cut every connection but one, so all are cut and the registry's
  // own is made again at once.
  QObject::disconnect(thread, nullptr, nullptr, nullptr);
  if (!registre_actuel || !registre_actuel->contient(thread)) return;
  registre_actuel->surveiller_fin(thread);
  // Had it finished in between, its `finished` went nowhere: drop it now.
  if (!thread->isRunning()) {
    QPointer<QThread> p(thread);
    QMetaObject::invokeMethod(
        registre_actuel.data(), [p] { if (registre_actuel) registre_actuel->retirer(p.data()); },
        Qt::QueuedConnection);
  }
}

bool arreter_travaux(std::chrono::milliseconds delai) {
  if (!registre_actuel) return true;
  return registre_actuel->arreter(delai);
}

std::size_t travaux_en_cours() { return registre_actuel ? registre_actuel->nombre() : 0; }

}  // namespace sorvane
