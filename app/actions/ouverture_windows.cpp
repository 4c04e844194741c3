#include "actions/ouverture.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace sorvane {

// The shell's open action returns once it has handed the target to its
// program: nothing here waits for the program itself.
void ouvrir_sans_attendre(const QString& cible, QObject* contexte, std::function<void(const ResultatAction&)> fin,
                          std::chrono::milliseconds delai) {
  const ResultatAction resultat = ouvrir_chemin_ou_url(cible, delai);
  if (!fin) return;
  QMetaObject::invokeMethod(
      contexte, [fin = std::move(fin), resultat] { fin(resultat); }, Qt::QueuedConnection);
}

}  // namespace sorvane
