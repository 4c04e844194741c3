#include "cleaning/demarrage.h"

#include "bridge/stockage.h"
#include "cleaning/demarrage_decisions.h"
#include "cleaning/racine_systeme.h"
#include "common/demarrage_xdg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sorvane {

namespace {

enum class Lecture { lue, illisible, trop_grande };

// The whole file, or why not: a file larger than any real entry is left as it
// is rather than written back cut short.
Lecture _lire(const QString& chemin, QByteArray& contenu) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return Lecture::illisible;
  contenu = fichier.read(static_cast<qint64>(TAILLE_MAX_ENTREE) + 1);
  if (contenu.size() > static_cast<qsizetype>(TAILLE_MAX_ENTREE)) return Lecture::trop_grande;
  if (fichier.error() == QFileDevice::NoError) return Lecture::lue;
  contenu.clear();
  return Lecture::illisible;
}

QString _dossier_utilisateur() {
  return QString::fromStdString(
      dossier_autostart_utilisateur(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), dossier_personnel()));
}

}  // namespace

std::vector<ApplicationDemarrage> lister_demarrage() {
  // The engine's own context: what it counts is what is listed here.
  return applications_linux(lister_demarrage_xdg(contexte_demarrage(racine_systeme(), dossier_personnel())));
}

bool desactiver_demarrage(const ApplicationDemarrage& application) {
  const QString dossier = _dossier_utilisateur();
  if (!QDir().mkpath(dossier)) return false;
  const QString cible = fichier_a_masquer(application._chemin, dossier);
  if (cible.isEmpty()) return false;

  // The system's file is copied, never changed: the computer's other accounts
  // keep the entry. A user's file that cannot be read any more becomes the
  // two lines that hide the entry.
  QByteArray contenu;
  const bool fichier_propre = cible == QDir::cleanPath(application._chemin);
  if (!fichier_propre && !QFileInfo(cible).isFile()) {
    if (_lire(application._chemin, contenu) != Lecture::lue) return false;
  } else if (_lire(cible, contenu) == Lecture::trop_grande) {
    return false;
  }
  // A link (to an application's own entry, say) is replaced by a file of the
  // user's: writing through it would hide the program from the menus too, or
  // change a file of another account.
  if (QFileInfo(cible).isSymLink() && !QFile::remove(cible)) return false;

  const std::string texte =
      texte_masque(std::string_view(contenu.constData(), static_cast<std::size_t>(contenu.size())));
  return ecrire_fichier(cible, QByteArray::fromStdString(texte));
}

}  // namespace sorvane
