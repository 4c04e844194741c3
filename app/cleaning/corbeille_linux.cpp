// The Linux trashes as the emptying's confirmation lists them: the home trash
// and those the freedesktop.org Trash specification puts at the top of other
// disks, each entry with where it came from, by its restore record.

#include "cleaning/arbre_linux.h"
#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace sorvane {

namespace {

using namespace detail;

// A restore record is a few lines; anything longer is not one.
constexpr qsizetype FICHE_MAX = 64 * 1024;

// The restore record of the entry `nom`, read without following a link and
// only when it is a plain file; empty otherwise.
QByteArray _lire_fiche(int info, const std::string& nom) {
  if (info < 0) return {};
  const int fd = openat(info, (nom + ".trashinfo").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray fiche;
  struct stat etat;
  if (fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
    char tampon[4096];
    for (ssize_t lus; fiche.size() < FICHE_MAX && (lus = read(fd, tampon, sizeof tampon)) > 0;) fiche.append(tampon, lus);
  }
  close(fd);
  return fiche;
}

// A folder of the user's own, itself and not a link to one.
bool _dossier_a_soi(const QString& chemin, uid_t utilisateur) {
  struct stat etat;
  return lstat(QFile::encodeName(chemin).constData(), &etat) == 0 && S_ISDIR(etat.st_mode) &&
         etat.st_uid == utilisateur;
}

QString _nom_utilisateur(uid_t utilisateur) {
  passwd entree{};
  passwd* trouve = nullptr;
  char tampon[4096];
  if (getpwuid_r(utilisateur, &entree, tampon, sizeof tampon, &trouve) != 0 || !trouve) return {};
  return QFile::decodeName(trouve->pw_name);
}

// The top of the disk a trash folder belongs to, against which relative
// restore paths are read: none for the home trash, whose paths are absolute.
QString _sommet(const QString& corbeille, const QString& corbeille_maison) {
  if (corbeille == corbeille_maison) return {};
  QDir dossier(corbeille);
  dossier.cdUp();
  // $topdir/.Trash/$uid sits one level deeper than $topdir/.Trash-$uid.
  if (dossier.dirName() == u".Trash") dossier.cdUp();
  return dossier.absolutePath();
}

}  // namespace

namespace detail {

QStringList _dossiers_corbeille() {
  const uid_t utilisateur = geteuid();
  QStringList dossiers;
  QStringList reels;
  const auto ajouter = [&](const QString& dossier) {
    if (!_dossier_a_soi(dossier, utilisateur)) return;
    const QString reel = QFileInfo(dossier).canonicalFilePath();
    if (reel.isEmpty() || reels.contains(reel)) return;
    reels << reel;
    dossiers << dossier;
  };
  if (const QString maison = _dossier_corbeille(); !maison.isEmpty()) ajouter(maison);
  const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
  const QString nom = _nom_utilisateur(utilisateur);
  const QString uid = QString::number(utilisateur);
  for (const QString& point : _points_de_montage()) {
    if (!montage_avec_corbeille(point, home, nom)) continue;
    ajouter(point + QStringLiteral("/.Trash-") + uid);
    // The shared form, which the administrator makes: trusted only when it
    // is a real folder with the sticky bit, so that nobody else can swap the
    // user's own folder in it.
    struct stat partage;
    const QString commun = point + QStringLiteral("/.Trash");
    if (lstat(QFile::encodeName(commun).constData(), &partage) == 0 && S_ISDIR(partage.st_mode) &&
        (partage.st_mode & S_ISVTX) != 0)
      ajouter(commun + u'/' + uid);
  }
  return dossiers;
}

std::optional<ElementCorbeille> _element_corbeille(const QString& dans_corbeille) {
  const QFileInfo place(dans_corbeille);
  const QDir fichiers = place.dir();
  if (fichiers.dirName() != u"files") return std::nullopt;
  struct stat etat;
  const QByteArray natif = QFile::encodeName(dans_corbeille);
  if (lstat(natif.constData(), &etat) != 0) return std::nullopt;
  ElementCorbeille element;
  element.corbeille = QDir::cleanPath(fichiers.absoluteFilePath(QStringLiteral("..")));
  element.nom = QFile::encodeName(place.fileName());
  element.est_dossier = S_ISDIR(etat.st_mode);
  element.appareil = static_cast<quint64>(etat.st_dev);
  element.inode = static_cast<quint64>(etat.st_ino);
  element.changement = _changement(etat);
  return element;
}

void _estimer_corbeille(EstimationNettoyage& estimation) {
  estimation.corbeille = contenu_corbeille();
  for (const ElementCorbeille& element : estimation.corbeille) {
    estimation.octets_corbeille += element.octets;
    ++estimation.nombre_corbeille;
  }
}

}  // namespace detail

std::vector<ElementCorbeille> contenu_corbeille() {
  std::vector<ElementCorbeille> elements;
  const QString maison = _dossier_corbeille();
  for (const QString& corbeille : _dossiers_corbeille()) {
    if (_interrompu()) break;
    const int dossier = open(QFile::encodeName(corbeille).constData(), OUVRIR_DOSSIER);
    if (dossier < 0) continue;
    const int fichiers = openat(dossier, "files", OUVRIR_DOSSIER);
    const int info = openat(dossier, "info", OUVRIR_DOSSIER);
    if (fichiers >= 0) {
      const QString sommet = _sommet(corbeille, maison);
      for (EntreeMesuree& entree : _mesurer_entrees(fichiers)) {
        ElementCorbeille element;
        element.corbeille = corbeille;
        element.origine = origine_fiche_corbeille(_lire_fiche(info, entree.nom), sommet);
        element.nom = QByteArray::fromStdString(entree.nom);
        element.octets = entree.octets;
        element.est_dossier = entree.est_dossier;
        element.appareil = entree.appareil;
        element.inode = entree.inode;
        element.changement = entree.changement;
        elements.push_back(std::move(element));
      }
      close(fichiers);
    }
    if (info >= 0) close(info);
    close(dossier);
  }
  trier_corbeille(elements);
  return elements;
}

ResultatNettoyage vider_elements_corbeille(const std::vector<ElementCorbeille>& elements) {
  // Trash by trash, in the order given.
  std::vector<QString> ordre;
  std::map<QString, std::vector<EntreeAVider>> par_corbeille;
  for (const ElementCorbeille& element : elements) {
    auto [place, nouvelle] = par_corbeille.try_emplace(element.corbeille);
    if (nouvelle) ordre.push_back(element.corbeille);
    place->second.push_back({element.nom.toStdString(), element.appareil, element.inode, element.changement});
  }
  BilanVidage total;
  for (const QString& corbeille : ordre) {
    if (_interrompu()) {
      ++total.erreurs;
      break;
    }
    const BilanVidage bilan = _vider_entrees(corbeille, par_corbeille[corbeille]);
    total.erreurs += bilan.erreurs;
    total.montages += bilan.montages;
    total.autres += bilan.autres;
    total.remplacees += bilan.remplacees;
    total.liberes += bilan.liberes;
  }
  ResultatNettoyage resultat = resultat_vidage_linux(total.erreurs, total.liberes, 0);
  resultat.sur_autre_systeme = total.montages;
  resultat.ignores = total.remplacees + total.autres;
  return resultat;
}

}  // namespace sorvane
