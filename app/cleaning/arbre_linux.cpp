#include "cleaning/arbre_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace sorvane::detail {

bool point_ou_parent(const char* nom) {
  return nom[0] == '.' && (nom[1] == '\0' || (nom[1] == '.' && nom[2] == '\0'));
}

bool lister_dossier(int fd, std::vector<NomListe>& noms) {
  const int copie = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copie < 0) return false;
  DIR* dossier = fdopendir(copie);
  if (!dossier) {
    close(copie);
    return false;
  }
  // The stream of a duplicate shares its offset with `fd`: start from the
  // beginning whatever was read through it before.
  rewinddir(dossier);
  errno = 0;
  while (const dirent* entree = readdir(dossier))
    if (!point_ou_parent(entree->d_name)) noms.push_back({entree->d_name, entree->d_type});
  const bool complet = errno == 0;
  closedir(dossier);
  return complet;
}

bool racine_de_montage(int dfd, const char* nom, int drapeaux) {
  struct statx etat;
  if (statx(dfd, nom, drapeaux | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &etat) != 0) return false;
  return (etat.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (etat.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

namespace {

bool _regarder(int dfd, const char* nom, int drapeaux, struct stat& etat, bool& montage) {
  struct statx vu;
  constexpr unsigned int CHAMPS = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO |
                                  STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_ATIME;
  if (statx(dfd, nom, drapeaux | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, CHAMPS, &vu) != 0) return false;
  etat = {};
  etat.st_dev = makedev(vu.stx_dev_major, vu.stx_dev_minor);
  etat.st_ino = vu.stx_ino;
  etat.st_mode = vu.stx_mode;
  etat.st_nlink = vu.stx_nlink;
  etat.st_uid = vu.stx_uid;
  etat.st_gid = vu.stx_gid;
  etat.st_size = static_cast<off_t>(vu.stx_size);
  etat.st_atim = {vu.stx_atime.tv_sec, vu.stx_atime.tv_nsec};
  etat.st_mtim = {vu.stx_mtime.tv_sec, vu.stx_mtime.tv_nsec};
  etat.st_ctim = {vu.stx_ctime.tv_sec, vu.stx_ctime.tv_nsec};
  montage = (vu.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (vu.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return true;
}

}  // namespace

bool regarder(int dfd, const char* nom, struct stat& etat, bool& montage) { return _regarder(dfd, nom, 0, etat, montage); }

int ouvrir_pour_vider(int parent, const char* nom, const struct stat& vu, uid_t utilisateur) {
  if ((vu.st_mode & S_IRWXU) == S_IRWXU || vu.st_uid != utilisateur) return openat(parent, nom, OUVRIR_DOSSIER);
  // O_PATH needs no permission on the folder itself: even a mode of 0 opens.
  const int chemin = openat(parent, nom, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (chemin < 0) return -1;
  struct stat ouvert;
  if (fstat(chemin, &ouvert) != 0 || ouvert.st_dev != vu.st_dev || ouvert.st_ino != vu.st_ino ||
      ouvert.st_uid != utilisateur) {
    close(chemin);
    errno = ESTALE;
    return -1;
  }
  // fchmod refuses an O_PATH descriptor; its /proc/self/fd entry names that
  // very inode, not a path to look up again.
  char lien[64];
  std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", chemin);
  if ((ouvert.st_mode & S_IRWXU) != S_IRWXU) chmod(lien, (ouvert.st_mode | S_IRWXU) & 07777);
  const int fd = openat(chemin, ".", OUVRIR_DOSSIER);
  const int erreur = errno;
  close(chemin);
  errno = erreur;
  return fd;
}

PileDossiers::~PileDossiers() { vider(); }

void PileDossiers::vider() {
  for (Niveau& niveau : niveaux_)
    if (niveau.fd >= 0) close(niveau.fd);
  niveaux_.clear();
  premier_ouvert_ = 0;
}

bool PileDossiers::empiler(int fd, std::string nom, const struct stat& etat, const std::vector<NomListe>* noms) {
  Niveau niveau;
  if (noms) niveau.noms = *noms;
  if (!noms && !lister_dossier(fd, niveau.noms)) {
    close(fd);
    return false;
  }
  niveau.nom = std::move(nom);
  niveau.appareil = etat.st_dev;
  niveau.numero = etat.st_ino;
  niveau.proprietaire = etat.st_uid;
  niveau.fd = fd;
  niveaux_.push_back(std::move(niveau));
  if (niveaux_.size() - premier_ouvert_ > DOSSIERS_OUVERTS_MAX) {
    close(niveaux_[premier_ouvert_].fd);
    niveaux_[premier_ouvert_].fd = -1;
    ++premier_ouvert_;
  }
  return true;
}

bool PileDossiers::commencer(int fd) {
  vider();
  struct stat etat;
  if (fstat(fd, &etat) != 0) {
    close(fd);
    return false;
  }
  return empiler(fd, {}, etat);
}

bool PileDossiers::commencer(int fd, std::vector<NomListe> noms) {
  vider();
  struct stat etat;
  if (fstat(fd, &etat) != 0) {
    close(fd);
    return false;
  }
  return empiler(fd, {}, etat, &noms);
}

PileDossiers::Entree PileDossiers::commencer(int parent, const char* nom, dev_t appareil, const struct stat* vu) {
  vider();
  return ouvrir(parent, nom, appareil, vu, -1);
}

PileDossiers::Entree PileDossiers::entrer(const char* nom, dev_t appareil, const struct stat* vu, int fd) {
  return ouvrir(this->fd(), nom, appareil, vu, fd);
}

PileDossiers::Entree PileDossiers::ouvrir(int parent, const char* nom, dev_t appareil, const struct stat* vu, int fd) {
  if (fd < 0) fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) return Entree::echec;
  struct stat ouvert;
  bool montage = false;
  if (!_regarder(fd, "", AT_EMPTY_PATH, ouvert, montage) ||
      (vu && (ouvert.st_dev != vu->st_dev || ouvert.st_ino != vu->st_ino) && ouvert.st_dev == appareil)) {
    close(fd);
    return Entree::echec;
  }
  // Mounted there between the look and the opening, or all along.
  if (ouvert.st_dev != appareil || montage) {
    close(fd);
    return Entree::autre_systeme;
  }
  return empiler(fd, nom, ouvert) ? Entree::entre : Entree::echec;
}

const NomListe* PileDossiers::suivant() {
  Niveau& haut = niveaux_.back();
  return haut.prochain < haut.noms.size() ? &haut.noms[haut.prochain++] : nullptr;
}

bool PileDossiers::sortir() {
  const std::size_t haut = niveaux_.size() - 1;
  if (haut > 0 && niveaux_[haut - 1].fd < 0) {
    // Found again from below, and checked: a folder moved meanwhile would
    // lead ".." somewhere else entirely.
    Niveau& parent = niveaux_[haut - 1];
    const int fd = openat(niveaux_[haut].fd, "..", OUVRIR_DOSSIER);
    struct stat etat;
    if (fd < 0 || fstat(fd, &etat) != 0 || etat.st_dev != parent.appareil || etat.st_ino != parent.numero) {
      if (fd >= 0) close(fd);
      vider();
      return false;
    }
    parent.fd = fd;
    premier_ouvert_ = haut - 1;
  }
  close(niveaux_[haut].fd);
  niveaux_.pop_back();
  if (premier_ouvert_ > niveaux_.size()) premier_ouvert_ = niveaux_.size();
  return true;
}

}  // namespace sorvane::detail
