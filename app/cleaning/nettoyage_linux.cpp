// The Linux backend: the home trash as freedesktop.org lays it out (the
// entries in files/, their restore records in info/), measured and emptied
// directly with the *at() calls, which never follow a link on the way down.

#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"
#include "cleaning/racine_systeme.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sorvane {

namespace {

using namespace detail;

// A file with several names (hard links): its bytes leave the disk only with
// its last name.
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

using InodesSet = std::unordered_set<Inode, HachageInode>;

// The files with several names met so far, with how many of their names are
// still to be met.
using InodesVus = std::unordered_map<Inode, nlink_t, HachageInode>;

// Whether the bytes of the file seen as `etat` go with the names met so far:
// a file with one name at once; a file with several once its last is met,
// never when one lies outside what is measured or removed. A removal sees
// the count drop as it goes: the last name it reaches has a count of 1.
bool _dernier_nom(const struct stat& etat, InodesVus& vus) {
  const Inode inode{etat.st_dev, etat.st_ino};
  if (etat.st_nlink <= 1) {
    if (!vus.empty()) vus.erase(inode);
    return true;
  }
  const auto [place, nouveau] = vus.try_emplace(inode, etat.st_nlink - 1);
  if (nouveau) return false;
  if (--place->second > 0) return false;
  vus.erase(place);
  return true;
}

qint64 _octets(const struct stat& etat) { return static_cast<qint64>(etat.st_size); }

// O_NOFOLLOW: a link in place of a folder is refused, never gone through.
constexpr int OUVRIR_DOSSIER = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool _point_ou_parent(const char* nom) {
  return nom[0] == '.' && (nom[1] == '\0' || (nom[1] == '.' && nom[2] == '\0'));
}

// Whether the entry `nom` of the folder `dfd` (or `dfd` itself, with
// AT_EMPTY_PATH and an empty name) is the root of a mount. A bind mount of
// the same file system shares its device number: only this tells it apart.
bool _racine_de_montage(int dfd, const char* nom, int drapeaux) {
  struct statx etat;
  if (statx(dfd, nom, drapeaux | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &etat) != 0) return false;
  return (etat.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (etat.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Whether the entry `nom` of `parent`, seen as `etat`, belongs to another file
// system than `appareil`: a disk, a share, a bind mount mounted there.
bool _autre_systeme(int parent, const char* nom, const struct stat& etat, dev_t appareil) {
  return etat.st_dev != appareil || _racine_de_montage(parent, nom, 0);
}

// Whether the folder just opened as `fd` is still the one seen as `etat`, and
// not a mount put there in between.
bool _meme_dossier(int fd, const struct stat& etat) {
  struct stat ouvert;
  return fstat(fd, &ouvert) == 0 && ouvert.st_dev == etat.st_dev && ouvert.st_ino == etat.st_ino &&
         !_racine_de_montage(fd, "", AT_EMPTY_PATH);
}

qint64 _taille_dossier(int fd, dev_t appareil, InodesVus& vus);

// The folder `nom` of the open folder `parent`, measured when it is on the
// file system being measured: a drive mounted below a folder does not move
// with it and frees nothing of this disk.
qint64 _taille_sous_dossier(int parent, const char* nom, dev_t appareil, InodesVus& vus) {
  const int fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) return 0;
  struct stat etat;
  if (fstat(fd, &etat) != 0 || etat.st_dev != appareil || _racine_de_montage(fd, "", AT_EMPTY_PATH)) {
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
            if (etat.st_dev == appareil && _dernier_nom(etat, vus)) total += _octets(etat);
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

// How the removal of one entry ended: gone, left because a file system is
// mounted in it (the rest of it gone), or failed.
enum class Issue { supprime, laisse, echec };

Issue _pire(Issue a, Issue b) { return std::max(a, b); }

// Removes the entry `nom` of the open folder `parent`: a folder with
// everything in it, anything else on its own, a link as the link alone. Never
// leaves the file system `appareil`: a mount point met on the way stays with
// all it holds, and is added to `montages`. The bytes of the regular files
// removed are added to `liberes`.
Issue _supprimer(int parent, const char* nom, dev_t appareil, InodesVus& vus, qint64& liberes, int& montages) {
  struct stat etat;
  if (fstatat(parent, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Issue::supprime : Issue::echec;
  if (_autre_systeme(parent, nom, etat, appareil)) {
    ++montages;
    return Issue::laisse;
  }
  if (!S_ISDIR(etat.st_mode)) {
    if (!_retirer(parent, nom, 0)) return Issue::echec;
    if (S_ISREG(etat.st_mode) && _dernier_nom(etat, vus)) liberes += _octets(etat);
    return Issue::supprime;
  }
  // A folder made read-only (a module cache, a copied disc) keeps its
  // entries until its owner opens it up again.
  if ((etat.st_mode & S_IRWXU) != S_IRWXU) fchmodat(parent, nom, (etat.st_mode | S_IRWXU) & 07777, 0);
  const int fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) return errno == ENOENT ? Issue::supprime : Issue::echec;
  // Mounted, or replaced, between the look and the opening.
  struct stat ouvert;
  if (fstat(fd, &ouvert) != 0 || (ouvert.st_dev == etat.st_dev && ouvert.st_ino != etat.st_ino)) {
    close(fd);
    return Issue::echec;
  }
  if (!_meme_dossier(fd, etat)) {
    close(fd);
    ++montages;
    return Issue::laisse;
  }
  std::vector<std::string> enfants;
  Issue issue = _lister(fd, enfants) ? Issue::supprime : Issue::echec;
  for (const std::string& enfant : enfants) {
    // A big folder would hold up the application's quitting: it stops here,
    // half emptied, its restore record kept.
    if (_interrompu()) {
      issue = Issue::echec;
      break;
    }
    issue = _pire(issue, _supprimer(fd, enfant.c_str(), appareil, vus, liberes, montages));
  }
  close(fd);
  if (issue != Issue::supprime) return issue;
  return _retirer(parent, nom, AT_REMOVEDIR) ? Issue::supprime : Issue::echec;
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

// At most this much of a /proc file is read: a program's maps run to a few
// hundred kilobytes.
constexpr std::size_t LECTURE_MAX = 4 * 1024 * 1024;

// The text of a small file of /proc, read without following a link; empty
// when it cannot be read.
QByteArray _lire_proc(int dfd, const char* nom) {
  const int fd = openat(dfd, nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray texte;
  char tampon[65536];
  for (;;) {
    const ssize_t lus = read(fd, tampon, sizeof tampon);
    if (lus <= 0) break;
    texte.append(tampon, lus);
    if (static_cast<std::size_t>(texte.size()) >= LECTURE_MAX) break;
  }
  close(fd);
  return texte;
}

// What the running programs use, by inode: their open files, current
// folders, executables and mapped files, for every process of `proc` the
// user may look into (the others' are closed to an ordinary user, and are
// not theirs to clean anyway).
InodesSet _usages_en_cours(const QByteArray& proc) {
  InodesSet usages;
  const int racine = open(proc.constData(), OUVRIR_DOSSIER);
  if (racine < 0) return usages;
  std::vector<std::string> pids;
  _lister(racine, pids);
  for (const std::string& pid : pids) {
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int processus = openat(racine, pid.c_str(), OUVRIR_DOSSIER);
    if (processus < 0) continue;
    struct stat etat;
    for (const char* lien : {"cwd", "exe"})
      if (fstatat(processus, lien, &etat, 0) == 0) usages.insert({etat.st_dev, etat.st_ino});
    if (const int fds = openat(processus, "fd", OUVRIR_DOSSIER); fds >= 0) {
      std::vector<std::string> ouverts;
      _lister(fds, ouverts);
      // The link leads to the open file itself, even one since removed.
      for (const std::string& ouvert : ouverts)
        if (fstatat(fds, ouvert.c_str(), &etat, 0) == 0) usages.insert({etat.st_dev, etat.st_ino});
      close(fds);
    }
    for (const QByteArray& ligne : _lire_proc(processus, "maps").split('\n')) {
      const FichierProjete projete = fichier_projete(ligne);
      if (projete.inode != 0)
        usages.insert({makedev(projete.majeur, projete.mineur), static_cast<ino_t>(projete.inode)});
    }
    close(processus);
  }
  close(racine);
  return usages;
}

// Deeper than this, an entry of a temporary folder is left as it is.
constexpr int PROFONDEUR_MAX = 64;

// The look at one entry of a temporary folder and all it holds.
struct Examen {
  dev_t appareil;       // the temporary folder's file system
  uid_t utilisateur;
  const InodesSet& usages;
  InodesVus vus{};
  EtatTemporaire etat{true, true, 0, false, false};
  time_t plus_recent = 0;
  qint64 octets = 0;
};

// Looks at the entry `nom` of the open folder `parent`, and below it, until
// something already settles that it stays.
void _examiner(int parent, const char* nom, Examen& examen, int profondeur) {
  EtatTemporaire& etat = examen.etat;
  struct stat info;
  if (fstatat(parent, nom, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    etat.fichier_ou_dossier = false;
    return;
  }
  if (_autre_systeme(parent, nom, info, examen.appareil)) {
    etat.autre_systeme = true;
    return;
  }
  if (info.st_uid != examen.utilisateur) etat.a_l_utilisateur = false;
  if (examen.usages.contains({info.st_dev, info.st_ino})) etat.en_usage = true;
  // A folder's access time changes whenever it is listed, this look
  // included: its age is that of its last change.
  examen.plus_recent = std::max(examen.plus_recent, info.st_mtime);
  if (S_ISREG(info.st_mode)) examen.plus_recent = std::max(examen.plus_recent, info.st_atime);
  if (S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode)) {
    // Someone listens, or will.
    etat.en_usage = true;
    return;
  }
  if (S_ISLNK(info.st_mode)) {
    // A link inside a folder goes with it, as a link; a link on its own
    // frees nothing.
    if (profondeur == 0) etat.fichier_ou_dossier = false;
    return;
  }
  if (S_ISREG(info.st_mode)) {
    if (_dernier_nom(info, examen.vus)) examen.octets += _octets(info);
    return;
  }
  if (!S_ISDIR(info.st_mode) || profondeur >= PROFONDEUR_MAX) {
    etat.fichier_ou_dossier = false;
    return;
  }
  const int fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) {
    etat.fichier_ou_dossier = false;
    return;
  }
  struct stat ouvert;
  if (fstat(fd, &ouvert) != 0 || ouvert.st_ino != info.st_ino) {
    etat.fichier_ou_dossier = false;
  } else if (!_meme_dossier(fd, info)) {
    etat.autre_systeme = true;
  } else {
    // What cannot be looked at whole cannot be vouched for.
    std::vector<std::string> enfants;
    if (!_lister(fd, enfants)) etat.fichier_ou_dossier = false;
    for (const std::string& enfant : enfants) {
      if (etat.autre_systeme || etat.en_usage) break;
      _examiner(fd, enfant.c_str(), examen, profondeur + 1);
    }
  }
  close(fd);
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
      if (_dernier_nom(etat, vus)) total += _octets(etat);
    } else if (S_ISDIR(etat.st_mode)) {
      const int fd = open(natif.constData(), OUVRIR_DOSSIER);
      if (fd >= 0) total += _taille_dossier(fd, etat.st_dev, vus);
    }
  }
  return total;
}

QStringList _dossiers_temporaires() {
  // The system's temporary folders, below the fixture root in the tests.
  const QString racine = QFile::decodeName(QByteArray::fromStdString(racine_systeme()));
  QStringList systeme;
  for (const char* dossier : {"/tmp", "/var/tmp"})
    if (const QString reel = QFileInfo(racine + QLatin1StringView(dossier)).canonicalFilePath(); !reel.isEmpty())
      systeme << reel;
  // TMPDIR and TEMP first, when they name a folder of the system's own
  // (a personal folder named there would be emptied of its documents).
  const QStringList candidats = {qEnvironmentVariable("TMPDIR"), qEnvironmentVariable("TEMP"),
                                 racine + QStringLiteral("/tmp"), racine + QStringLiteral("/var/tmp")};
  return _retenir_dossiers_temporaires(
      candidats, [&systeme](const QString& dossier) { return dossier_temporaire_du_systeme(dossier, systeme); });
}

EntreesTemporaires _entrees_temporaires() {
  EntreesTemporaires entrees;
  const QStringList dossiers = _dossiers_temporaires();
  if (dossiers.isEmpty()) return entrees;
  const InodesSet usages = _usages_en_cours(QByteArrayLiteral("/proc"));
  const time_t maintenant = std::time(nullptr);
  for (const QString& dossier : dossiers) {
    const int fd = open(QFile::encodeName(dossier).constData(), OUVRIR_DOSSIER);
    if (fd < 0) continue;
    struct stat etat;
    std::vector<std::string> noms;
    if (fstat(fd, &etat) == 0) _lister(fd, noms);
    for (const std::string& nom : noms) {
      if (_interrompu()) break;
      const QString nom_affiche = QFile::decodeName(QByteArray::fromStdString(nom));
      const QString chemin = dossier + u'/' + nom_affiche;
      // Another temporary folder (a TMPDIR below /tmp) is emptied of its
      // own entries, never taken whole.
      if (tient_l_un_de(chemin, dossiers)) continue;
      Examen examen{etat.st_dev, geteuid(), usages};
      _examiner(fd, nom.c_str(), examen, 0);
      examen.etat.age = static_cast<qint64>(maintenant - examen.plus_recent);
      const SortTemporaire sort = sort_temporaire(nom_affiche, examen.etat);
      // An entry of another file system than the home's would go to that
      // file system's own trash, which the clean neither measures nor
      // empties: moving it would free nothing, and it is not offered.
      if (sort == SortTemporaire::deplacer) {
        if (_partira_avec_la_corbeille(chemin)) entrees.a_deplacer.push_back({chemin, examen.octets});
      } else {
        compter_laissee(entrees.laissees, sort);
      }
    }
    close(fd);
  }
  return entrees;
}

QStringList _points_de_montage() {
  const QByteArray texte = _lire_proc(AT_FDCWD, "/proc/self/mountinfo");
  QStringList points;
  for (const QByteArray& ligne : texte.split('\n'))
    if (const QString point = point_de_montage(ligne); !point.isEmpty() && point != u"/") points << point;
  return points;
}

QString _dossier_corbeille() {
  // Where QFile::moveToTrash puts what comes from the home's file system:
  // $XDG_DATA_HOME (when absolute) or ~/.local/share, followed by Trash.
  const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return donnees.isEmpty() ? QString{} : donnees + QStringLiteral("/Trash");
}

bool _envoyer_a_la_corbeille(const QString& chemin, QString* dans_corbeille) {
  const QFileInfo info(chemin);
  if (chemin.isEmpty() || (!info.exists() && !info.isSymLink())) return false;
  if (nom_trop_long_pour_la_corbeille(info.fileName())) return false;
  // Without the home trash's parent folder, Qt 6.4 moves the entry into a
  // "files" folder of the working directory instead.
  const QString corbeille = _dossier_corbeille();
  if (corbeille.isEmpty() || !_creer_dossier(corbeille + QStringLiteral("/files")) ||
      !_creer_dossier(corbeille + QStringLiteral("/info")))
    return false;
  return QFile::moveToTrash(chemin, dans_corbeille);
}

std::vector<EntreeMesuree> _mesurer_entrees(int fd) {
  std::vector<EntreeMesuree> mesurees;
  struct stat dossier;
  std::vector<std::string> noms;
  if (fstat(fd, &dossier) != 0) return mesurees;
  _lister(fd, noms);
  // One count of names for them all: two entries that are names of one file
  // free it only together.
  InodesVus vus;
  for (std::string& nom : noms) {
    if (_interrompu()) break;
    struct stat etat;
    if (fstatat(fd, nom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) != 0) continue;
    EntreeMesuree entree{std::move(nom), static_cast<quint64>(etat.st_dev), static_cast<quint64>(etat.st_ino),
                         _changement(etat), S_ISDIR(etat.st_mode), 0};
    // A disk mounted on an entry frees nothing of this one.
    if (!_autre_systeme(fd, entree.nom.c_str(), etat, dossier.st_dev)) {
      if (S_ISREG(etat.st_mode)) {
        if (_dernier_nom(etat, vus)) entree.octets = _octets(etat);
      } else if (entree.est_dossier) {
        entree.octets = _taille_sous_dossier(fd, entree.nom.c_str(), dossier.st_dev, vus);
      }
    }
    mesurees.push_back(std::move(entree));
  }
  return mesurees;
}

BilanVidage _vider_entrees(const QString& chemin, const std::vector<EntreeAVider>& entrees, bool orphelines) {
  BilanVidage bilan;
  const int corbeille = open(QFile::encodeName(chemin).constData(), OUVRIR_DOSSIER);
  if (corbeille < 0) {
    if (errno != ENOENT || !entrees.empty()) ++bilan.erreurs;
    return bilan;
  }
  const int fichiers = openat(corbeille, "files", OUVRIR_DOSSIER);
  struct stat etat_fichiers;
  if (fichiers < 0) {
    if (errno != ENOENT || !entrees.empty()) ++bilan.erreurs;
  } else if (fstat(fichiers, &etat_fichiers) != 0) {
    ++bilan.erreurs;
  } else {
    const int info = openat(corbeille, "info", OUVRIR_DOSSIER);
    InodesVus vus;
    for (const EntreeAVider& entree : entrees) {
      if (_interrompu()) break;
      const char* nom = entree.nom.c_str();
      if (entree.inode != 0) {
        struct stat etat;
        if (fstatat(fichiers, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0) {
          // Gone already (restored, or emptied by something else): nothing
          // of it to remove, and its record is not ours to judge.
          if (errno != ENOENT) ++bilan.erreurs;
          continue;
        }
        if (static_cast<quint64>(etat.st_dev) != entree.appareil || static_cast<quint64>(etat.st_ino) != entree.inode ||
            _changement(etat) != entree.changement) {
          ++bilan.remplacees;
          continue;
        }
      }
      // What is mounted in a trashed folder is not the trash's: it stays, and
      // so does the folder, with its record, so that it can still be
      // restored.
      const Issue issue = _supprimer(fichiers, nom, etat_fichiers.st_dev, vus, bilan.liberes, bilan.montages);
      if (issue == Issue::echec) ++bilan.erreurs;
      if (issue != Issue::supprime) continue;
      // The record goes after its entry, so that an interruption never leaves
      // an entry that cannot be restored.
      if (info >= 0 && !_retirer(info, (entree.nom + ".trashinfo").c_str(), 0)) ++bilan.erreurs;
    }
    if (info >= 0) {
      if (orphelines && !_interrompu()) bilan.erreurs += _retirer_fiches_orphelines(info, fichiers);
      close(info);
    }
  }
  if (fichiers >= 0) close(fichiers);
  close(corbeille);
  return bilan;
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
  // Only what is in the trash now goes: an entry put there meanwhile (by this
  // application or anything else) stays, with its restore record.
  std::vector<EntreeAVider> entrees;
  int erreurs = 0;
  if (const int fichiers = openat(corbeille, "files", OUVRIR_DOSSIER); fichiers >= 0) {
    std::vector<std::string> noms;
    if (!_lister(fichiers, noms)) ++erreurs;
    for (std::string& nom : noms) entrees.push_back({std::move(nom)});
    close(fichiers);
  } else if (errno != ENOENT) {
    ++erreurs;
  }
  close(corbeille);
  BilanVidage bilan;
  if (erreurs == 0) bilan = _vider_entrees(chemin, entrees, true);
  ResultatNettoyage resultat = resultat_vidage_linux(erreurs + bilan.erreurs, bilan.liberes, taille_corbeille());
  resultat.sur_autre_systeme = bilan.montages;
  return resultat;
}

}  // namespace sorvane
