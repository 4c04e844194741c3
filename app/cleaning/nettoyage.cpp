#include "cleaning/nettoyage.h"

#include "bridge/i18n.h"
#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage_detail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sorvane {

namespace detail {

namespace {

// The thread whose stop request a helper thread of a scan obeys.
thread_local const QThread* fil_du_demandeur = nullptr;

}  // namespace

void _obeir_au_fil(const QThread* fil) { fil_du_demandeur = fil; }

bool _interrompu() {
  const QThread* thread = fil_du_demandeur ? fil_du_demandeur : QThread::currentThread();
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
    if (entree.natif.isEmpty() ? _envoyer_a_la_corbeille(entree.chemin, &place)
                               : _envoyer_a_la_corbeille_natif(entree.natif, &place)) {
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

namespace {

// Measures the folders among `entrees` on a few threads: the scan is bound by
// the stat of every file, which a disk serves faster several at a time. Each
// folder is one task; the caller's stop request holds for all of them.
void _mesurer_dossiers(std::vector<ElementVolumineux>& entrees) {
  std::vector<ElementVolumineux*> dossiers;
  for (ElementVolumineux& entree : entrees)
    if (entree.est_dossier) dossiers.push_back(&entree);
  std::atomic<std::size_t> prochain{0};
  const QThread* demandeur = QThread::currentThread();
  const auto mesurer = [&] {
    _obeir_au_fil(demandeur);
    for (std::size_t i = prochain++; i < dossiers.size() && !_interrompu(); i = prochain++)
      dossiers[i]->octets = _taille_element(*dossiers[i]);
    _obeir_au_fil(nullptr);
  };
  const std::size_t fils = _fils_de_travail(dossiers.size());
  std::vector<std::thread> aides;
  for (std::size_t i = 1; i < fils; ++i) aides.emplace_back(mesurer);
  mesurer();
  for (std::thread& aide : aides) aide.join();
}

}  // namespace

std::vector<ElementVolumineux> analyser_gros_elements(int limite) {
  const QDir home(QDir::homePath());
  // Moving a folder that holds a mount point would take the mounted disk
  // into the trash with it, and leave the folder stuck there at the
  // emptying; offering it without what is mounted would make one ticked
  // item several moves. Such a folder is not offered.
  const QStringList montages = _points_de_montage();
  QStringList corbeilles;
  for (const QString& corbeille : _dossiers_corbeille())
    if (const QString reel = QFileInfo(corbeille).canonicalFilePath(); !reel.isEmpty()) corbeilles << reel;
  std::vector<ElementVolumineux> entrees;
  for (std::string_view nom : DOSSIERS_A_SURVEILLER) {
    if (_interrompu()) break;
    std::vector<ElementVolumineux> liste = _entrees_gros_elements(
        home.filePath(QString::fromUtf8(nom.data(), static_cast<qsizetype>(nom.size()))), montages);
    // A disk mounted as a personal folder keeps its trash at its top:
    // emptied by the clean, never offered as an item.
    std::erase_if(liste, [&corbeilles](const ElementVolumineux& entree) {
      const QString reel = QFileInfo(entree.chemin).canonicalFilePath();
      return !reel.isEmpty() && tient_l_un_de(reel, corbeilles);
    });
    entrees.insert(entrees.end(), std::make_move_iterator(liste.begin()), std::make_move_iterator(liste.end()));
  }
  _mesurer_dossiers(entrees);
  std::erase_if(entrees, [](const ElementVolumineux& entree) { return entree.octets <= 0; });
  return garder_les_plus_gros(std::move(entrees), limite);
}

ResultatNettoyage supprimer_elements(const std::vector<ElementVolumineux>& elements) {
  ResultatNettoyage resultat;
  const QStringList montages = _points_de_montage();
  for (const ElementVolumineux& element : elements) {
    if (_interrompu()) break;
    // Mounted since the scan: it stays, and so does the disk mounted there.
    if (_tient_un_montage(element, montages)) {
      ++resultat.sur_autre_systeme;
      continue;
    }
    // A trash is on the disk of what it holds: the move frees nothing until
    // that trash is emptied.
    const bool envoye = element.natif.isEmpty() ? _envoyer_a_la_corbeille(element.chemin)
                                                : _envoyer_a_la_corbeille_natif(element.natif);
    if (envoye) {
      ++resultat.fichiers_supprimes;
      resultat.octets_a_la_corbeille += element.octets;
    } else {
      ++resultat.erreurs;
    }
  }
  return resultat;
}

}  // namespace sorvane
