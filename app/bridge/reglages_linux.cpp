#include "bridge/stockage.h"
#include "common/chemins_utilisateur.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sorvane {

namespace {

// The files Sorvane itself put there. Anything else in the folder (a logo the
// settings name by its path, say) stays where it is and keeps its path.
constexpr const char* FICHIERS_REGLAGES[] = {"langue.json", "parametres_pro.json", "limite_cpu.json"};

// Settings are a few hundred bytes; anything far larger is not one of ours.
constexpr off_t TAILLE_MAX_COPIE = 1 << 20;

class Descripteur {
 public:
  explicit Descripteur(int fd = -1) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

int _dossier_sans_lien(int parent, const char* nom) {
  return ::openat(parent, nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool _plus_recent(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Across file systems a rename cannot do it: a copy under a provisional name,
// dated like the original, put in place without replacing anything newer that
// appeared meanwhile, and only then the original removed.
bool _copier_puis_retirer(int ancien, int nouveau, const char* nom, const struct stat& vu, bool remplacer) {
  if (vu.st_size > TAILLE_MAX_COPIE) return false;
  Descripteur source(::openat(ancien, nom, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat ouvert {};
  if (!source || ::fstat(source.get(), &ouvert) != 0 || !S_ISREG(ouvert.st_mode) || ouvert.st_ino != vu.st_ino ||
      ouvert.st_dev != vu.st_dev)
    return false;
  const std::string provisoire = std::string(".") + nom + ".deplacement";
  ::unlinkat(nouveau, provisoire.c_str(), 0);
  Descripteur cible(::openat(nouveau, provisoire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             ouvert.st_mode & 07777));
  if (!cible) return false;
  bool bon = true;
  char tampon[8192];
  for (;;) {
    const ssize_t lu = ::read(source.get(), tampon, sizeof tampon);
    if (lu < 0 && errno == EINTR) continue;
    if (lu <= 0) {
      bon = lu == 0;
      break;
    }
    for (ssize_t ecrit = 0; bon && ecrit < lu;) {
      const ssize_t n = ::write(cible.get(), tampon + ecrit, static_cast<size_t>(lu - ecrit));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) bon = false;
      else ecrit += n;
    }
    if (!bon) break;
  }
  const struct timespec dates[2] = {ouvert.st_atim, ouvert.st_mtim};
  bon = bon && ::futimens(cible.get(), dates) == 0 && ::fsync(cible.get()) == 0;
  if (bon) {
    const unsigned drapeaux = remplacer ? 0u : RENAME_NOREPLACE;
    bon = ::renameat2(nouveau, provisoire.c_str(), nouveau, nom, drapeaux) == 0;
  }
  if (!bon) {
    ::unlinkat(nouveau, provisoire.c_str(), 0);
    return false;
  }
  ::unlinkat(ancien, nom, 0);
  return true;
}

void _deplacer(int ancien, int nouveau, const char* nom) {
  struct stat vu {};
  // A link, a folder or a fifo under one of these names is not a setting
  // Sorvane wrote: it stays, and is never followed.
  if (::fstatat(ancien, nom, &vu, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(vu.st_mode)) return;
  struct stat present {};
  bool remplacer = false;
  if (::fstatat(nouveau, nom, &present, AT_SYMLINK_NOFOLLOW) == 0) {
    // What is already at the new place is as recent or more: it wins, and the
    // old file is left where it is rather than lost.
    if (!S_ISREG(present.st_mode) || !_plus_recent(vu, present)) return;
    remplacer = true;
  }
  // Neither end is followed: the entries themselves move. Without a file at
  // the new place, one that appears meanwhile is never replaced.
  const unsigned drapeaux = remplacer ? 0u : RENAME_NOREPLACE;
  if (::renameat2(ancien, nom, nouveau, nom, drapeaux) == 0) return;
  if (errno == EXDEV) _copier_puis_retirer(ancien, nouveau, nom, vu, remplacer);
}

}  // namespace

void migrer_anciens_reglages() {
  const std::string home = QDir::homePath().toStdString();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string destination = dossier_preferences(xdg ? xdg : "", home);

  // Component by component from the home folder: a link anywhere on the way
  // to the old folder means it is not Sorvane's, and nothing is read.
  Descripteur maison(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!maison) return;
  Descripteur appdata(_dossier_sans_lien(maison.get(), "AppData"));
  if (!appdata) return;
  Descripteur local(_dossier_sans_lien(appdata.get(), "Local"));
  if (!local) return;
  Descripteur ancien(_dossier_sans_lien(local.get(), "Sorvane"));
  if (!ancien) return;

  bool a_deplacer = false;
  for (const char* nom : FICHIERS_REGLAGES) {
    struct stat vu {};
    a_deplacer = a_deplacer || ::fstatat(ancien.get(), nom, &vu, AT_SYMLINK_NOFOLLOW) == 0;
  }
  if (a_deplacer) {
    QDir().mkpath(QString::fromStdString(destination));
    const std::string::size_type barre = destination.rfind('/');
    Descripteur parent(::open(destination.substr(0, barre == 0 ? 1 : barre).c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return;
    // The folder itself is not followed either.
    Descripteur nouveau(_dossier_sans_lien(parent.get(), destination.substr(barre + 1).c_str()));
    if (!nouveau) return;
    for (const char* nom : FICHIERS_REGLAGES) _deplacer(ancien.get(), nouveau.get(), nom);
  }
  // Emptied, the Windows-named folders go, each only when nothing else is in
  // it: a folder removal never takes anything with it.
  ::unlinkat(local.get(), "Sorvane", AT_REMOVEDIR);
  ::unlinkat(appdata.get(), "Local", AT_REMOVEDIR);
  ::unlinkat(maison.get(), "AppData", AT_REMOVEDIR);
}

}  // namespace sorvane
