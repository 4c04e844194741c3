#include "cleaning/nettoyage.h"

#include "bridge/i18n.h"
#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage_detail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace sorvane {

namespace detail {

bool _interrompu() {
  const QThread* thread = QThread::currentThread();
  return thread && thread->isInterruptionRequested();
}

QStringList _retenir_dossiers_temporaires(const QStringList& candidats,
                                          const std::function<bool(const QString&)>& propre) {
  const auto canonique = [](const QString& chemin) {
    const QString reel = QFileInfo(chemin).canonicalFilePath();
    return reel.isEmpty() ? QDir::cleanPath(QDir(chemin).absolutePath()) : reel;
  };
  const QString home = canonique(QDir::homePath());
  const QString corbeille = _dossier_corbeille().isEmpty() ? QString{} : canonique(_dossier_corbeille());

  QStringList dossiers;
  for (const QString& candidat : candidats) {
    // A relative TEMP would name a folder of wherever the application was
    // started from.
    if (candidat.isEmpty() || !QDir::isAbsolutePath(candidat)) continue;
    const QFileInfo info(candidat);
    if (!info.isDir()) continue;
    const QString reel = info.canonicalFilePath();
    if (reel.isEmpty() || dossiers.contains(reel)) continue;
    if (!dossier_temporaire_acceptable(reel, home, corbeille) || !propre(reel)) continue;
    dossiers << reel;
  }
  return dossiers;
}

}  // namespace detail

using namespace detail;

ResultatNettoyage& ResultatNettoyage::operator+=(const ResultatNettoyage& autre) {
  octets_a_la_corbeille += autre.octets_a_la_corbeille;
  fichiers_supprimes += autre.fichiers_supprimes;
  octets_liberes += autre.octets_liberes;
  erreurs += autre.erreurs;
  sur_autre_systeme += autre.sur_autre_systeme;
  en_usage += autre.en_usage;
  ignores += autre.ignores;
  return *this;
}

QString ElementVolumineux::nom_affiche() const {
  const QString nom = QFileInfo(chemin).fileName();
  return nom.isEmpty() ? chemin : nom;
}

bool ElementVolumineux::sensible() const { return semble_sensible(nom_affiche()); }

QString ElementCorbeille::nom_affiche() const {
  const QString depuis = QFileInfo(origine).fileName();
  return depuis.isEmpty() ? QFile::decodeName(nom) : depuis;
}

bool ElementCorbeille::sensible() const {
  if (semble_sensible(nom_affiche())) return true;
  // Where photos, videos and documents are kept, as the desktop names those
  // folders in its language (Images, Vidéos...) and under their usual names.
  // Downloads and the desktop hold what came from elsewhere: their names
  // alone tell.
  const QString home = QDir::cleanPath(QDir::homePath());
  QStringList personnels{home + QStringLiteral("/Documents"), home + QStringLiteral("/Pictures"),
                         home + QStringLiteral("/Videos")};
  for (const auto emplacement : {QStandardPaths::DocumentsLocation, QStandardPaths::PicturesLocation,
                                 QStandardPaths::MoviesLocation, QStandardPaths::MusicLocation})
    if (const QString dossier = QDir::cleanPath(QStandardPaths::writableLocation(emplacement)); dossier != home)
      personnels << dossier;
  return vient_d_un_dossier_personnel(origine, personnels);
}

bool semble_sensible(const QString& nom) {
  const QString minuscule = nom.toLower();
  for (std::string_view mot : MOTS_DONNEES_SENSIBLES)
    if (minuscule.contains(QLatin1StringView(mot.data(), static_cast<qsizetype>(mot.size())))) return true;
  return false;
}

QString formater_octets(qint64 octets) { return formater_octets(octets, langue_courante()); }

qint64 taille_fichiers_temporaires() {
  qint64 total = 0;
  for (const EntreeTemporaire& entree : _entrees_temporaires().a_deplacer) total += entree.octets;
  return total;
}

ResultatNettoyage vider_fichiers_temporaires(QStringList* dans_corbeille) {
  // Only what nobody uses is taken; what stays is counted by its reason,
  // never as a failure.
  const EntreesTemporaires entrees = _entrees_temporaires();
  ResultatNettoyage resultat = entrees.laissees;
  for (const EntreeTemporaire& entree : entrees.a_deplacer) {
    if (_interrompu()) break;
    QString place;
    if (_envoyer_a_la_corbeille(entree.chemin, &place)) {
      ++resultat.fichiers_supprimes;
      resultat.octets_liberes += entree.octets;
      if (dans_corbeille) *dans_corbeille << place;
    } else {
      ++resultat.erreurs;
    }
  }
  return resultat;
}

EstimationNettoyage estimer_nettoyage_automatique() {
  EstimationNettoyage estimation;
  for (const EntreeTemporaire& entree : _entrees_temporaires().a_deplacer) {
    estimation.octets_temporaires += entree.octets;
    ++estimation.nombre_temporaires;
  }
  _estimer_corbeille(estimation);
  return estimation;
}

ResultatNettoyage nettoyage_automatique(const EstimationNettoyage& confirmee) {
  // The temporary entries go by way of the trash, and are taken out of it by
  // their names there, with what the user confirmed: anything else that
  // reached a trash since it was listed (a large item just sent there, a file
  // the user threw away meanwhile) is no part of it.
  QStringList deplaces;
  ResultatNettoyage total = vider_fichiers_temporaires(&deplaces);
  std::vector<ElementCorbeille> a_vider = confirmee.corbeille;
  bool temporaires_dans_la_corbeille = false;
  for (const QString& place : deplaces) {
    if (std::optional<ElementCorbeille> element = _element_corbeille(place))
      a_vider.push_back(std::move(*element));
    else
      temporaires_dans_la_corbeille = true;
  }
  if (a_vider.empty() && !temporaires_dans_la_corbeille && confirmee.nombre_corbeille == 0) {
    total.octets_liberes = 0;
    return total;
  }
  const ResultatNettoyage vidage = vider_elements_corbeille(a_vider);
  // The bytes that left the disk are all in the emptying's count, each once:
  // the temporary entries were in the trash when it was emptied.
  const qint64 liberes = vidage.octets_liberes;
  total += vidage;
  total.octets_liberes = liberes;
  total.octets_a_la_corbeille = 0;
  return total;
}

std::vector<ElementVolumineux> analyser_gros_elements(int limite) {
  std::vector<ElementVolumineux> candidats;
  const QDir home(QDir::homePath());
  // Moving a folder that holds a mount point would take the mounted disk
  // into the trash with it, and leave the folder stuck there at the
  // emptying; offering it without what is mounted would make one ticked
  // item several moves. Such a folder is not offered.
  const QStringList montages = _points_de_montage();
  QStringList corbeilles;
  for (const QString& corbeille : _dossiers_corbeille())
    if (const QString reel = QFileInfo(corbeille).canonicalFilePath(); !reel.isEmpty()) corbeilles << reel;
  for (std::string_view nom : DOSSIERS_A_SURVEILLER) {
    const QDir dossier(home.filePath(QString::fromUtf8(nom.data(), static_cast<qsizetype>(nom.size()))));
    const QFileInfoList entrees =
        dossier.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entree : entrees) {
      if (_interrompu()) return garder_les_plus_gros(std::move(candidats), limite);
      // Moving a link frees nothing, whatever it points to.
      if (entree.isSymLink()) continue;
      const QString chemin = entree.absoluteFilePath();
      if (tient_l_un_de(entree.canonicalFilePath(), montages)) continue;
      // A disk mounted as a personal folder keeps its trash at its top:
      // emptied by the clean, never offered as an item.
      if (tient_l_un_de(entree.canonicalFilePath(), corbeilles)) continue;
      // A file's size is what removing it frees: nothing for a file that has
      // another name elsewhere.
      if (entree.isDir()) {
        if (const qint64 octets = _taille(chemin); octets > 0) candidats.push_back({chemin, octets, true});
      } else if (entree.isFile()) {
        if (const qint64 octets = _taille(chemin); octets > 0) candidats.push_back({chemin, octets, false});
      }
    }
  }
  return garder_les_plus_gros(std::move(candidats), limite);
}

ResultatNettoyage supprimer_elements(const std::vector<ElementVolumineux>& elements) {
  ResultatNettoyage resultat;
  const QStringList montages = _points_de_montage();
  for (const ElementVolumineux& element : elements) {
    if (_interrompu()) break;
    // Mounted since the scan: it stays, and so does the disk mounted there.
    const QString reel = QFileInfo(element.chemin).canonicalFilePath();
    if (!reel.isEmpty() && !QFileInfo(element.chemin).isSymLink() && tient_l_un_de(reel, montages)) {
      ++resultat.sur_autre_systeme;
      continue;
    }
    // A trash is on the disk of what it holds: the move frees nothing until
    // that trash is emptied.
    if (_envoyer_a_la_corbeille(element.chemin)) {
      ++resultat.fichiers_supprimes;
      resultat.octets_a_la_corbeille += element.octets;
    } else {
      ++resultat.erreurs;
    }
  }
  return resultat;
}

}  // namespace sorvane
