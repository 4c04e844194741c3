// The Linux backend: the home trash as freedesktop.org lays it out (the
// entries in files/, their restore records in info/), measured and emptied
// directly with the *at() calls, which never follow a link on the way down.

#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvane {

namespace {

using namespace detail;

// A file with several names (hard links): its bytes count once.
struct Inode {
  dev_t appareil;
  ino_t numero;
  friend bool operator==(const Inode&, const Inode&) = default;
};

struct HachageInode {
  std::size_t operator()(const Inode& inode) const noexcept {
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(inode.numero) * 0x9E3779B97F4A7C15ULL ^
                                      static_cast<std::uint64_t>(inode.appareil));
  }
};

using InodesVus = std::unordered_set<Inode, HachageInode>;

// A file removed by one of its names has one name less when its next name is
// reached: those already seen are looked for whatever their count.
bool _premiere_fois(const struct stat& etat, InodesVus& vus) {
  const Inode inode{etat.st_dev, etat.st_ino};
  if (etat.st_nlink > 1) return vus.insert(inode).second;
  return vus.empty() || !vus.contains(inode);
}

qint64 _octets(const struct stat& etat) { return static_cast<qint64>(etat.st_size); }

// O_NOFOLLOW: a link in place of a folder is refused, never gone through.
constexpr int OUVRIR_DOSSIER = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool _point_ou_parent(const char* nom) {
  return nom[0] == '.' && (nom[1] == '\0' || (nom[1] == '.' && nom[2] == '\0'));
}

qint64 _taille_dossier(int fd, dev_t appareil, InodesVus& vus);

// The folder `nom` of the open folder `parent`, measured when it is on the
// file system being measured: a drive mounted below a folder does not move
// with it and frees nothing of this disk.
qint64 _taille_sous_dossier(int parent, const char* nom, dev_t appareil, InodesVus& vus) {
  const int fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) return 0;
  struct stat etat;
  if (fstat(fd, &etat) != 0 || etat.st_dev != appareil) {
    close(fd);
    return 0;
  }
  return _taille_dossier(fd, appareil, vus);
}

// The bytes of the regular files below the open folder `fd`, which this takes
// over and closes. The entry types readdir gives spare a stat of every folder
// and link; only files are asked their size.
qint64 _taille_dossier(int fd, dev_t appareil, InodesVus& vus) {
  DIR* dossier = fdopendir(fd);
  if (!dossier) {
    close(fd);
    return 0;
  }
  const int dfd = dirfd(dossier);
  qint64 total = 0;
  if (!_interrompu()) {
    while (const dirent* entree = readdir(dossier)) {
      const char* nom = entree->d_name;
      if (_point_ou_parent(nom)) continue;
      switch (entree->d_type) {
        case DT_DIR:
          total += _taille_sous_dossier(dfd, nom, appareil, vus);
          break;
        case DT_REG:
        case DT_UNKNOWN: {
          struct stat etat;
          if (fstatat(dfd, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0) break;
          if (S_ISREG(etat.st_mode)) {
            if (_premiere_fois(etat, vus)) total += _octets(etat);
          } else if (S_ISDIR(etat.st_mode)) {
            total += _taille_sous_dossier(dfd, nom, appareil, vus);
          }
          break;
        }
        default:  // links, sockets, pipes, devices
          break;
      }
    }
  }
  closedir(dossier);
  return total;
}

// Every name in the open folder `fd`; false when it cannot be read through.
bool _lister(int fd, std::vector<std::string>& noms) {
  const int copie = dup(fd);
  if (copie < 0) return false;
  DIR* dossier = fdopendir(copie);
  if (!dossier) {
    close(copie);
    return false;
  }
  errno = 0;
  while (const dirent* entree = readdir(dossier))
    if (!_point_ou_parent(entree->d_name)) noms.emplace_back(entree->d_name);
  const bool complet = errno == 0;
  closedir(dossier);
  return complet;
}

// Something already gone is as good as removed.
bool _retirer(int parent, const char* nom, int drapeaux) {
  return unlinkat(parent, nom, drapeaux) == 0 || errno == ENOENT;
}

// Removes the entry `nom` of the open folder `parent`: a folder with
// everything in it, anything else on its own, a link as the link alone. The
// bytes of the regular files removed are added to `liberes`. False when any
// of it is left.
bool _supprimer(int parent, const char* nom, InodesVus& vus, qint64& liberes) {
  struct stat etat;
  if (fstatat(parent, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(etat.st_mode)) {
    if (!_retirer(parent, nom, 0)) return false;
    if (S_ISREG(etat.st_mode) && _premiere_fois(etat, vus)) liberes += _octets(etat);
    return true;
  }
  // A folder made read-only (a module cache, a copied disc) keeps its
  // entries until its owner opens it up again.
  if ((etat.st_mode & S_IRWXU) != S_IRWXU) fchmodat(parent, nom, (etat.st_mode | S_IRWXU) & 07777, 0);
  const int fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) return errno == ENOENT;
  std::vector<std::string> enfants;
  bool complet = _lister(fd, enfants);
  for (const std::string& enfant : enfants) {
    // A big folder would hold up the application's quitting: it stops here,
    // half emptied, its restore record kept.
    if (_interrompu()) {
      complet = false;
      break;
    }
    if (!_supprimer(fd, enfant.c_str(), vus, liberes)) complet = false;
  }
  close(fd);
  return complet && _retirer(parent, nom, AT_REMOVEDIR);
}

// The restore records of `info` whose entry is no longer in `fichiers` (gone
// by other means, or a crash between the two): they restore nothing, and a
// file manager would show them as items of an empty trash. A record whose
// entry is there stays with it. The record of an entry still on its way in
// (the record is written first) could go as well: that lasts the instant of a
// rename, and such an entry only loses its way back. Returns the number of
// records that should have gone and stayed.
int _retirer_fiches_orphelines(int info, int fichiers) {
  static constexpr std::string_view EXTENSION = ".trashinfo";
  std::vector<std::string> fiches;
  if (!_lister(info, fiches)) return 1;
  int erreurs = 0;
  for (const std::string& fiche : fiches) {
    if (fiche.size() <= EXTENSION.size() || !fiche.ends_with(EXTENSION)) continue;
    const std::string entree = fiche.substr(0, fiche.size() - EXTENSION.size());
    struct stat etat;
    if (fstatat(fichiers, entree.c_str(), &etat, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) continue;
    if (!_retirer(info, fiche.c_str(), 0)) ++erreurs;
  }
  return erreurs;
}

// Makes the folder and its missing parents, for the owner alone: the trash is
// private.
bool _creer_dossier(const QString& chemin) {
  const QByteArray natif = QFile::encodeName(QDir::cleanPath(chemin));
  for (qsizetype i = 1; i <= natif.size(); ++i) {
    if (i < natif.size() && natif[i] != '/') continue;
    const QByteArray partie = natif.left(i);
    if (mkdir(partie.constData(), 0700) != 0 && errno != EEXIST) return false;
  }
  return QFileInfo(chemin).isDir();
}

}  // namespace

namespace detail {

qint64 _taille_entrees(const QStringList& chemins) {
  InodesVus vus;
  qint64 total = 0;
  for (const QString& chemin : chemins) {
    const QByteArray natif = QFile::encodeName(chemin);
    struct stat etat;
    if (lstat(natif.constData(), &etat) != 0) continue;
    if (S_ISREG(etat.st_mode)) {
      if (_premiere_fois(etat, vus)) total += _octets(etat);
    } else if (S_ISDIR(etat.st_mode)) {
      const int fd = open(natif.constData(), OUVRIR_DOSSIER);
      if (fd >= 0) total += _taille_dossier(fd, etat.st_dev, vus);
    }
  }
  return total;
}

QString _dossier_corbeille() {
  // Where QFile::moveToTrash puts what comes from the home's file system:
  // $XDG_DATA_HOME (when absolute) or ~/.local/share, followed by Trash.
  const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return donnees.isEmpty() ? QString{} : donnees + QStringLiteral("/Trash");
}

bool _envoyer_a_la_corbeille(const QString& chemin) {
  const QFileInfo info(chemin);
  if (chemin.isEmpty() || (!info.exists() && !info.isSymLink())) return false;
  if (nom_trop_long_pour_la_corbeille(info.fileName())) return false;
  // Without the home trash's parent folder, Qt 6.4 moves the entry into a
  // "files" folder of the working directory instead.
  const QString corbeille = _dossier_corbeille();
  if (corbeille.isEmpty() || !_creer_dossier(corbeille + QStringLiteral("/files")) ||
      !_creer_dossier(corbeille + QStringLiteral("/info")))
    return false;
  return QFile::moveToTrash(chemin);
}

bool _partira_avec_la_corbeille(const QString& chemin) {
  struct stat entree;
  struct stat home;
  return lstat(QFile::encodeName(chemin).constData(), &entree) == 0 &&
         stat(QFile::encodeName(QDir::homePath()).constData(), &home) == 0 && entree.st_dev == home.st_dev;
}

}  // namespace detail

qint64 taille_corbeille() {
  const QString corbeille = _dossier_corbeille();
  return corbeille.isEmpty() ? 0 : _taille(corbeille + QStringLiteral("/files"));
}

ResultatNettoyage vider_corbeille() {
  // Straight from the folders, not through the desktop's trash service: that
  // one may be missing (and its command then reports success having done
  // nothing) or take minutes over a big trash.
  const QString chemin = _dossier_corbeille();
  if (chemin.isEmpty()) return {1, 0, 0};
  const int corbeille = open(QFile::encodeName(chemin).constData(), OUVRIR_DOSSIER);
  if (corbeille < 0) return errno == ENOENT ? ResultatNettoyage{1, 0, 0} : ResultatNettoyage{0, 0, 1};

  int erreurs = 0;
  qint64 liberes = 0;
  const int fichiers = openat(corbeille, "files", OUVRIR_DOSSIER);
  if (fichiers < 0) {
    if (errno != ENOENT) ++erreurs;
  } else {
    // Only what is in the trash now goes: an entry put there meanwhile (by
    // this application or anything else) stays, with its restore record.
    std::vector<std::string> noms;
    if (!_lister(fichiers, noms)) {
      ++erreurs;
    } else {
      const int info = openat(corbeille, "info", OUVRIR_DOSSIER);
      InodesVus vus;
      for (const std::string& nom : noms) {
        if (_interrompu()) break;
        if (!_supprimer(fichiers, nom.c_str(), vus, liberes)) {
          ++erreurs;
          continue;
        }
        // The record goes after its entry, so that an interruption never
        // leaves an entry that cannot be restored.
        if (info >= 0 && !_retirer(info, (nom + ".trashinfo").c_str(), 0)) ++erreurs;
      }
      if (info >= 0) {
        if (!_interrompu()) erreurs += _retirer_fiches_orphelines(info, fichiers);
        close(info);
      }
    }
    close(fichiers);
  }
  close(corbeille);
  return resultat_vidage_linux(erreurs, liberes, taille_corbeille());
}

}  // namespace sorvane
