#include "cleaning/nettoyage.h"

#include "bridge/i18n.h"
#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage_detail.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace sorvane {

namespace detail {

bool _interrompu() {
  const QThread* thread = QThread::currentThread();
  return thread && thread->isInterruptionRequested();
}

QStringList _dossiers_temporaires() {
  QStringList candidats;
  // A relative TEMP would name a folder of wherever the application was
  // started from.
  const QString temp = qEnvironmentVariable("TEMP");
  if (!temp.isEmpty() && QDir::isAbsolutePath(temp)) candidats << temp;
  candidats << QDir::homePath() + QStringLiteral("/AppData/Local/Temp");

  const auto canonique = [](const QString& chemin) {
    const QString reel = QFileInfo(chemin).canonicalFilePath();
    return reel.isEmpty() ? QDir::cleanPath(QDir(chemin).absolutePath()) : reel;
  };
  const QString home = canonique(QDir::homePath());
  const QString corbeille = _dossier_corbeille().isEmpty() ? QString{} : canonique(_dossier_corbeille());

  QStringList dossiers;
  for (const QString& candidat : candidats) {
    const QFileInfo info(candidat);
    if (!info.isDir()) continue;
    const QString reel = info.canonicalFilePath();
    if (reel.isEmpty() || dossiers.contains(reel)) continue;
    if (!dossier_temporaire_acceptable(reel, home, corbeille)) continue;
    dossiers << reel;
  }
  return dossiers;
}

}  // namespace detail

using namespace detail;

namespace {

// The entries of the temporary folders that the clean moves, in order. A
// socket or a pipe holds no bytes, and moving it would only cut off the
// program that listens on it; an entry that would not leave with the trash
// would free nothing.
QStringList _entrees_temporaires() {
  QStringList entrees;
  for (const QString& dossier : _dossiers_temporaires()) {
    const QFileInfoList liste = QDir(dossier).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : liste) {
      if (!info.isSymLink() && !info.isDir() && !info.isFile()) continue;
      const QString chemin = info.absoluteFilePath();
      if (_partira_avec_la_corbeille(chemin)) entrees << chemin;
    }
  }
  return entrees;
}

}  // namespace

ResultatNettoyage& ResultatNettoyage::operator+=(const ResultatNettoyage& autre) {
  fichiers_supprimes += autre.fichiers_supprimes;
  octets_liberes += autre.octets_liberes;
  erreurs += autre.erreurs;
  return *this;
}

QString ElementVolumineux::nom_affiche() const {
  const QString nom = QFileInfo(chemin).fileName();
  return nom.isEmpty() ? chemin : nom;
}

bool ElementVolumineux::sensible() const { return semble_sensible(nom_affiche()); }

bool semble_sensible(const QString& nom) {
  const QString minuscule = nom.toLower();
  for (std::string_view mot : MOTS_DONNEES_SENSIBLES)
    if (minuscule.contains(QLatin1StringView(mot.data(), static_cast<qsizetype>(mot.size())))) return true;
  return false;
}

QString formater_octets(qint64 octets) { return formater_octets(octets, langue_courante()); }

qint64 taille_fichiers_temporaires() { return _taille_entrees(_entrees_temporaires()); }

ResultatNettoyage vider_fichiers_temporaires() {
  ResultatNettoyage resultat;
  // Everything is tried, whatever its age or name: a file still in use fails
  // to move and counts as an error, and nothing goes anywhere but the trash.
  for (const QString& chemin : _entrees_temporaires()) {
    if (_interrompu()) break;
    const qint64 octets = _taille(chemin);
    if (_envoyer_a_la_corbeille(chemin)) {
      ++resultat.fichiers_supprimes;
      resultat.octets_liberes += octets;
    } else {
      ++resultat.erreurs;
    }
  }
  return resultat;
}

qint64 estimer_nettoyage_automatique() { return taille_fichiers_temporaires() + taille_corbeille(); }

ResultatNettoyage nettoyage_automatique() {
  const ResultatNettoyage temporaires = vider_fichiers_temporaires();
  const ResultatNettoyage corbeille = vider_corbeille();
  // The temporary entries were in the trash when it was emptied: the bytes
  // that left the disk are all in the emptying's count, each once.
  return {temporaires.fichiers_supprimes + corbeille.fichiers_supprimes, corbeille.octets_liberes,
          temporaires.erreurs + corbeille.erreurs};
}

std::vector<ElementVolumineux> analyser_gros_elements(int limite) {
  std::vector<ElementVolumineux> candidats;
  const QDir home(QDir::homePath());
  for (std::string_view nom : DOSSIERS_A_SURVEILLER) {
    const QDir dossier(home.filePath(QString::fromUtf8(nom.data(), static_cast<qsizetype>(nom.size()))));
    const QFileInfoList entrees =
        dossier.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entree : entrees) {
      if (_interrompu()) return garder_les_plus_gros(std::move(candidats), limite);
      // Moving a link frees nothing, whatever it points to.
      if (entree.isSymLink()) continue;
      const QString chemin = entree.absoluteFilePath();
      if (entree.isDir()) {
        if (const qint64 octets = _taille(chemin); octets > 0) candidats.push_back({chemin, octets, true});
      } else if (entree.isFile()) {
        if (const qint64 octets = entree.size(); octets > 0) candidats.push_back({chemin, octets, false});
      }
    }
  }
  return garder_les_plus_gros(std::move(candidats), limite);
}

ResultatNettoyage supprimer_elements(const std::vector<ElementVolumineux>& elements) {
  ResultatNettoyage resultat;
  for (const ElementVolumineux& element : elements) {
    if (_interrompu()) break;
    if (_envoyer_a_la_corbeille(element.chemin)) {
      ++resultat.fichiers_supprimes;
      resultat.octets_liberes += element.octets;
    } else {
      ++resultat.erreurs;
    }
  }
  return resultat;
}

}  // namespace sorvane
