// The Linux backend: the home trash as freedesktop.org lays it out (the
// entries in files/, their restore records in info/), filled, measured and
// emptied directly with the *at() calls, which never follow a link on the way
// down, on the kernel's bytes.

#include "cleaning/arbre_linux.h"
#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"
#include "cleaning/racine_systeme.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// The bytes of the regular files below the open folder `fd`, which this takes
// over and closes, on the file system `appareil`: a drive mounted below a
// folder does not move with it and frees nothing of this disk. The entry
// types the listing gives spare a stat of every folder and link; only files
// are asked their size. A sub-folder that cannot be read is skipped.
qint64 _taille_dossier(int fd, dev_t appareil, InodesVus& vus) {
  PileDossiers pile;
  if (!pile.commencer(fd)) return 0;
  qint64 total = 0;
  while (!pile.vide()) {
    if (_interrompu()) break;
    const NomListe* entree = pile.suivant();
    if (!entree) {
      if (!pile.sortir()) break;
      continue;
    }
    const char* nom = entree->nom.c_str();
    switch (entree->type) {
      case DT_DIR:
        pile.entrer(nom, appareil);
        break;
      case DT_REG:
      case DT_UNKNOWN: {
        struct stat etat;
        if (fstatat(pile.fd(), nom, &etat, AT_SYMLINK_NOFOLLOW) != 0) break;
        if (S_ISREG(etat.st_mode)) {
          if (etat.st_dev == appareil && _dernier_nom(etat, vus)) total += _octets(etat);
        } else if (S_ISDIR(etat.st_mode)) {
          pile.entrer(nom, appareil, &etat);
        }
        break;
      }
      default:  // links, sockets, pipes, devices
        break;
    }
  }
  return total;
}

// Every name in the open folder `fd`; false when it cannot be read through.
bool _lister(int fd, std::vector<std::string>& noms) {
  std::vector<NomListe> liste;
  const bool complet = lister_dossier(fd, liste);
  for (NomListe& nom : liste) noms.push_back(std::move(nom.nom));
  return complet;
}

// Something already gone is as good as removed.
bool _retirer(int parent, const char* nom, int drapeaux) {
  return unlinkat(parent, nom, drapeaux) == 0 || errno == ENOENT;
}

// How the removal of one entry ended: gone, left on purpose (a file system
// is mounted in it, or a part of it is another account's; the rest of it
// gone), or failed.
enum class Issue { supprime, laisse, echec };

Issue _pire(Issue a, Issue b) { return std::max(a, b); }

// The files with several names met by all the threads of one emptying.
struct NomsMultiples {
  std::mutex verrou;
  InodesVus vus;
  std::atomic<bool> vide{true};
};

// What one thread of an emptying has done so far.
struct Vidage {
  dev_t appareil;  // the trash's file system, never left
  uid_t utilisateur;
  NomsMultiples* multiples;
  qint64 liberes = 0;   // the bytes of the regular files removed
  int montages = 0;     // mount points met, left with all they hold
  int autres = 0;       // entries of another account that could not go as they are
};

// Counts the bytes of a regular file just removed, once whatever its names.
void _compter_libere(const struct stat& etat, Vidage& vidage) {
  NomsMultiples& multiples = *vidage.multiples;
  if (etat.st_nlink <= 1 && multiples.vide.load(std::memory_order_acquire)) {
    vidage.liberes += _octets(etat);
    return;
  }
  const std::lock_guard verrou(multiples.verrou);
  if (_dernier_nom(etat, multiples.vus)) vidage.liberes += _octets(etat);
  multiples.vide.store(multiples.vus.empty(), std::memory_order_release);
}

// Removes the entry `nom` of the folder on top of `pile`, or goes down into it
// when it is a folder to empty first (then its issue comes when the walk is
// back up). A link goes as the link alone.
std::optional<Issue> _retirer_ou_entrer(PileDossiers& pile, const char* nom, Vidage& vidage) {
  const int parent = pile.fd();
  struct stat etat;
  bool montage = false;
  if (!regarder(parent, nom, etat, montage)) return errno == ENOENT ? Issue::supprime : Issue::echec;
  if (montage || etat.st_dev != vidage.appareil) {
    ++vidage.montages;
    return Issue::laisse;
  }
  // In another account's folder, what its owner keeps from the user stays
  // theirs: it is never opened up.
  const bool chez_un_autre = pile.proprietaire() != vidage.utilisateur;
  if (!S_ISDIR(etat.st_mode)) {
    if (_retirer(parent, nom, 0)) {
      if (S_ISREG(etat.st_mode)) _compter_libere(etat, vidage);
      return Issue::supprime;
    }
    if (chez_un_autre && (errno == EACCES || errno == EPERM)) {
      ++vidage.autres;
      return Issue::laisse;
    }
    return Issue::echec;
  }
  const int fd = ouvrir_pour_vider(parent, nom, etat, vidage.utilisateur);
  if (fd < 0) {
    if (errno == ENOENT) return Issue::supprime;
    if (etat.st_uid != vidage.utilisateur && (errno == EACCES || errno == EPERM)) {
      ++vidage.autres;
      return Issue::laisse;
    }
    return Issue::echec;
  }
  switch (pile.entrer(nom, vidage.appareil, &etat, fd)) {
    case PileDossiers::Entree::entre:
      return std::nullopt;
    case PileDossiers::Entree::autre_systeme:
      ++vidage.montages;
      return Issue::laisse;
    case PileDossiers::Entree::echec:
      break;
  }
  return Issue::echec;
}

// Empties the folder at the root of `pile` of the names it was given, each
// with all it holds; what is mounted below stays with all it holds. `fini` is
// told the issue of each of those names.
template <typename Fini>
void _vider_pile(PileDossiers& pile, Vidage& vidage, Fini&& fini) {
  // The issue of each folder being emptied, from the first below `fd`.
  std::vector<Issue> issues;
  const auto conclure = [&](const std::string& nom, Issue issue) {
    if (issues.empty())
      fini(nom, issue);
    else
      issues.back() = _pire(issues.back(), issue);
  };
  while (!pile.vide()) {
    const NomListe* entree = pile.suivant();
    // A big folder would hold up the application's quitting: it stops
    // here, half emptied, its restore record kept.
    if (entree && _interrompu()) {
      while (pile.profondeur() > 1) {
        const std::string nom = pile.nom();
        issues.pop_back();
        pile.sortir();
        conclure(nom, Issue::echec);
      }
      return;
    }
    if (entree) {
      if (const std::optional<Issue> issue = _retirer_ou_entrer(pile, entree->nom.c_str(), vidage)) {
        conclure(entree->nom, *issue);
      } else {
        issues.push_back(Issue::supprime);
      }
      continue;
    }
    if (pile.profondeur() == 1) return;
    // A folder gone through: removed once it holds nothing more.
    const std::string nom = pile.nom();
    Issue issue = issues.back();
    issues.pop_back();
    if (!pile.sortir()) {
      // Moved away meanwhile: the walk has lost its way back up.
      while (!issues.empty()) issues.pop_back();
      fini(std::string{}, Issue::echec);
      return;
    }
    if (issue == Issue::supprime && !_retirer(pile.fd(), nom.c_str(), AT_REMOVEDIR)) issue = Issue::echec;
    conclure(nom, issue);
  }
}

// Empties the open folder `fichiers` of the names it holds now, several of
// them at a time on a few threads: removing is bound by the file system's
// own work on each name, which it does for different folders side by side.
// `fini` is told the issue of each name, one call at a time. Only the names
// that `prendre` takes go. False when the folder cannot be listed.
template <typename Fini, typename Prendre>
bool _vider_en_parallele(int fichiers, dev_t appareil, Vidage& total, Fini&& fini, Prendre&& prendre) {
  std::vector<NomListe> noms;
  if (!lister_dossier(fichiers, noms)) return false;
  std::erase_if(noms, [&prendre](const NomListe& nom) { return !prendre(nom.nom); });
  std::atomic<std::size_t> prochain{0};
  std::mutex verrou;
  const QThread* demandeur = QThread::currentThread();
  std::vector<Vidage> vidages(_fils_de_travail(noms.size()),
                              Vidage{appareil, total.utilisateur, total.multiples});
  const auto vider = [&](Vidage& vidage) {
    _obeir_au_fil(demandeur);
    for (std::size_t i = prochain++; i < noms.size() && !_interrompu(); i = prochain++) {
      PileDossiers pile;
      const int fd = fcntl(fichiers, F_DUPFD_CLOEXEC, 0);
      if (fd < 0 || !pile.commencer(fd, {noms[i]})) {
        const std::lock_guard garde(verrou);
        fini(noms[i].nom, Issue::echec);
        continue;
      }
      _vider_pile(pile, vidage, [&](const std::string& nom, Issue issue) {
        const std::lock_guard garde(verrou);
        fini(nom.empty() ? nom : noms[i].nom, issue);
      });
    }
    _obeir_au_fil(nullptr);
  };
  std::vector<std::thread> aides;
  for (std::size_t i = 1; i < vidages.size(); ++i) aides.emplace_back(vider, std::ref(vidages[i]));
  if (!vidages.empty()) vider(vidages[0]);
  for (std::thread& aide : aides) aide.join();
  for (const Vidage& vidage : vidages) {
    total.liberes += vidage.liberes;
    total.montages += vidage.montages;
    total.autres += vidage.autres;
  }
  return true;
}

template <typename Fini>
bool _vider_en_parallele(int fichiers, dev_t appareil, Vidage& total, Fini&& fini) {
  return _vider_en_parallele(fichiers, appareil, total, std::forward<Fini>(fini), [](const std::string&) { return true; });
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

// Nanoseconds since 1970.
qint64 _nanosecondes(const timespec& temps) {
  return static_cast<qint64>(temps.tv_sec) * 1'000'000'000 + static_cast<qint64>(temps.tv_nsec);
}

// When the system started, in nanoseconds since 1970, as the wall clock now
// reckons it: the processes' start times count from there.
qint64 _demarrage_systeme() {
  timespec mur{};
  timespec depuis_demarrage{};
  clock_gettime(CLOCK_REALTIME, &mur);
  clock_gettime(CLOCK_BOOTTIME, &depuis_demarrage);
  return _nanosecondes(mur) - _nanosecondes(depuis_demarrage);
}

// The start of the process whose folder of /proc is `processus`, in
// nanoseconds since 1970, a clock tick early rather than late; none when it
// cannot be read.
std::optional<qint64> _debut_processus(int processus, qint64 demarrage_systeme) {
  const QByteArray stat = _lire_proc(processus, "stat");
  // The name, in parentheses, may hold anything: the fields follow the last
  // parenthesis, the start time being the 20th of them.
  const qsizetype fin_nom = stat.lastIndexOf(')');
  if (fin_nom < 0) return std::nullopt;
  const QList<QByteArray> champs = stat.mid(fin_nom + 2).split(' ');
  if (champs.size() < 20) return std::nullopt;
  bool ok = false;
  const qint64 tops = champs[19].toLongLong(&ok);
  const long par_seconde = sysconf(_SC_CLK_TCK);
  if (!ok || par_seconde <= 0) return std::nullopt;
  return demarrage_systeme + (tops - 1) * (1'000'000'000 / par_seconde);
}

// Whether the process of the folder `processus` runs as the user, by its
// real or effective identity.
bool _processus_de(int processus, uid_t utilisateur) {
  for (const QByteArray& ligne : _lire_proc(processus, "status").split('\n')) {
    if (!ligne.startsWith("Uid:")) continue;
    const QList<QByteArray> ids = ligne.mid(4).simplified().split(' ');
    const QByteArray moi = QByteArray::number(utilisateur);
    return (!ids.isEmpty() && ids[0] == moi) || (ids.size() > 1 && ids[1] == moi);
  }
  return false;
}

// What the running programs use, by inode: their open files, current
// folders, executables and mapped files, for every process of `proc` the
// user may look into (the others' are closed to an ordinary user, and are
// not theirs to clean anyway). A program of the user's that hides itself
// (made non-dumpable: password managers, browser sandboxes) cannot be looked
// into: whatever changed since it started may be its.
struct Usages {
  InodesSet inodes;
  std::optional<qint64> caches_depuis;  // nanoseconds since 1970
};

Usages _usages_en_cours(const QByteArray& proc) {
  Usages usages;
  const int racine = open(proc.constData(), OUVRIR_DOSSIER);
  if (racine < 0) return usages;
  const uid_t utilisateur = geteuid();
  const qint64 demarrage = _demarrage_systeme();
  std::vector<std::string> pids;
  _lister(racine, pids);
  for (const std::string& pid : pids) {
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int processus = openat(racine, pid.c_str(), OUVRIR_DOSSIER);
    if (processus < 0) continue;
    struct stat etat;
    for (const char* lien : {"cwd", "exe"})
      if (fstatat(processus, lien, &etat, 0) == 0) usages.inodes.insert({etat.st_dev, etat.st_ino});
    if (const int fds = openat(processus, "fd", OUVRIR_DOSSIER); fds >= 0) {
      std::vector<std::string> ouverts;
      _lister(fds, ouverts);
      // The link leads to the open file itself, even one since removed.
      for (const std::string& ouvert : ouverts)
        if (fstatat(fds, ouvert.c_str(), &etat, 0) == 0) usages.inodes.insert({etat.st_dev, etat.st_ino});
      close(fds);
    } else if (errno == EACCES && _processus_de(processus, utilisateur)) {
      // Without a start time, nothing of the user's can be vouched for.
      const qint64 debut = _debut_processus(processus, demarrage).value_or(0);
      usages.caches_depuis = std::min(usages.caches_depuis.value_or(debut), debut);
    }
    for (const QByteArray& ligne : _lire_proc(processus, "maps").split('\n')) {
      const FichierProjete projete = fichier_projete(ligne);
      if (projete.inode != 0)
        usages.inodes.insert({makedev(projete.majeur, projete.mineur), static_cast<ino_t>(projete.inode)});
    }
    close(processus);
  }
  close(racine);
  return usages;
}

// The look at one entry of a temporary folder and all it holds.
struct Examen {
  dev_t appareil;       // the temporary folder's file system
  uid_t utilisateur;
  const Usages& usages;
  InodesVus vus{};
  EtatTemporaire etat{true, true, 0, false, false};
  time_t plus_recent = 0;
  qint64 octets = 0;
};

// Notes what the entry seen as `info` tells of the whole; true when it is a
// folder to look into.
bool _noter(const struct stat& info, bool au_sommet, Examen& examen) {
  EtatTemporaire& etat = examen.etat;
  if (info.st_uid != examen.utilisateur) etat.a_l_utilisateur = false;
  if (examen.usages.inodes.contains({info.st_dev, info.st_ino})) etat.en_usage = true;
  // Changed since a program that hides what it holds started: it may hold it.
  if (examen.usages.caches_depuis &&
      std::max(_nanosecondes(info.st_mtim), _nanosecondes(info.st_ctim)) >= *examen.usages.caches_depuis)
    etat.en_usage = true;
  // A folder's access time changes whenever it is listed, this look
  // included: its age is that of its last change.
  examen.plus_recent = std::max(examen.plus_recent, info.st_mtime);
  if (S_ISREG(info.st_mode)) examen.plus_recent = std::max(examen.plus_recent, info.st_atime);
  if (S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode)) {
    // Someone listens, or will.
    etat.en_usage = true;
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    // A link inside a folder goes with it, as a link; a link on its own
    // frees nothing.
    if (au_sommet) etat.fichier_ou_dossier = false;
    return false;
  }
  if (S_ISREG(info.st_mode)) {
    if (_dernier_nom(info, examen.vus)) examen.octets += _octets(info);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    etat.fichier_ou_dossier = false;
    return false;
  }
  return true;
}

// Looks at the entry `nom` of the open folder `parent`, and below it, until
// something already settles that it stays.
void _examiner(int parent, const char* nom, Examen& examen) {
  EtatTemporaire& etat = examen.etat;
  struct stat info;
  bool montage = false;
  if (!regarder(parent, nom, info, montage)) {
    etat.fichier_ou_dossier = false;
    return;
  }
  if (montage || info.st_dev != examen.appareil) {
    etat.autre_systeme = true;
    return;
  }
  if (!_noter(info, true, examen)) return;
  PileDossiers pile;
  const auto suivre = [&etat](PileDossiers::Entree entree) {
    if (entree == PileDossiers::Entree::autre_systeme) etat.autre_systeme = true;
    // What cannot be looked at whole cannot be vouched for.
    if (entree == PileDossiers::Entree::echec) etat.fichier_ou_dossier = false;
  };
  suivre(pile.commencer(parent, nom, examen.appareil, &info));
  while (!pile.vide() && !etat.autre_systeme && !etat.en_usage && etat.fichier_ou_dossier) {
    const NomListe* entree = pile.suivant();
    if (!entree) {
      if (pile.profondeur() == 1) break;
      if (!pile.sortir()) etat.fichier_ou_dossier = false;
      continue;
    }
    const char* sous = entree->nom.c_str();
    if (!regarder(pile.fd(), sous, info, montage)) {
      etat.fichier_ou_dossier = false;
    } else if (montage || info.st_dev != examen.appareil) {
      etat.autre_systeme = true;
    } else if (_noter(info, false, examen)) {
      suivre(pile.entrer(sous, examen.appareil, &info));
    }
  }
}

// The folder that holds `natif` (an absolute path) and its last component;
// empty when it has none.
std::pair<QByteArray, QByteArray> _parent_et_nom(const QByteArray& natif) {
  const qsizetype barre = natif.lastIndexOf('/');
  if (barre < 0 || barre + 1 >= natif.size()) return {};
  return {barre == 0 ? QByteArrayLiteral("/") : natif.left(barre), natif.mid(barre + 1)};
}

// The restore record of an entry that was at `natif`, as the Trash
// specification has it: its path URL-escaped byte for byte, the local time.
QByteArray _fiche(const QByteArray& natif) {
  const time_t maintenant = std::time(nullptr);
  struct tm local {};
  localtime_r(&maintenant, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + natif.toPercentEncoding("/") + "\nDeletionDate=" + date + '\n';
}

// Renames without ever replacing what is there already. A file system that
// cannot promise it (some network shares) is asked after a look.
bool _deplacer_sans_remplacer(int parent, const QByteArray& nom, int dossier, const QByteArray& nouveau) {
  if (renameat2(parent, nom.constData(), dossier, nouveau.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  struct stat etat;
  if (fstatat(dossier, nouveau.constData(), &etat, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && renameat(parent, nom.constData(), dossier, nouveau.constData()) == 0;
}

// Moves the entry `nom` of `parent` into the trash whose files/ and info/ are
// open, under the first free name, its record written first (the order file
// managers expect); false when it could not go, and then it is where it was.
bool _jeter(int parent, const QByteArray& nom, int fichiers, int info, const QByteArray& fiche, QByteArray& dans) {
  for (int rang = 1; rang <= 1000; ++rang) {
    dans = rang == 1 ? nom : nom + '.' + QByteArray::number(rang);
    const QByteArray nom_fiche = dans + ".trashinfo";
    const int fd = openat(info, nom_fiche.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool ecrite = write(fd, fiche.constData(), static_cast<std::size_t>(fiche.size())) == fiche.size();
    if (close(fd) == 0 && ecrite && _deplacer_sans_remplacer(parent, nom, fichiers, dans)) return true;
    const int erreur = ecrite ? errno : EIO;
    unlinkat(info, nom_fiche.constData(), 0);
    if (erreur != EEXIST) return false;
  }
  return false;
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

std::size_t _fils_de_travail(std::size_t taches) {
  // The processors of this process's affinity, not all the machine's: a
  // container or a `taskset` gives fewer.
  cpu_set_t permis;
  const int processeurs = sched_getaffinity(0, sizeof permis, &permis) == 0 ? CPU_COUNT(&permis) : 1;
  return std::min<std::size_t>({taches, static_cast<std::size_t>(std::max(processeurs, 1)), 4});
}

qint64 _taille_natif(int parent, const char* nom) {
  struct stat etat;
  if (fstatat(parent, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (S_ISREG(etat.st_mode)) return etat.st_nlink <= 1 ? _octets(etat) : 0;
  if (!S_ISDIR(etat.st_mode)) return 0;
  const int fd = openat(parent, nom, OUVRIR_DOSSIER);
  if (fd < 0) return 0;
  InodesVus vus;
  return _taille_dossier(fd, etat.st_dev, vus);
}

bool _tient_un_montage(const ElementVolumineux& element, const QStringList& montages) {
  const QByteArray natif = element.natif.isEmpty() ? QFile::encodeName(element.chemin) : element.natif;
  struct stat etat;
  // A link moves as itself, whatever it leads to.
  if (natif.isEmpty() || lstat(natif.constData(), &etat) != 0 || S_ISLNK(etat.st_mode)) return false;
  char* reel = realpath(natif.constData(), nullptr);
  if (!reel) return false;
  const QByteArray chemin(reel);
  std::free(reel);
  for (const QString& montage : montages) {
    const QByteArray point = QFile::encodeName(montage);
    // The mount point is the entry, or lies below it.
    if (point == chemin || (point.startsWith(chemin) && point.size() > chemin.size() && point[chemin.size()] == '/'))
      return true;
  }
  return false;
}

std::vector<ElementVolumineux> _entrees_gros_elements(const QString& dossier, const QStringList& montages) {
  std::vector<ElementVolumineux> entrees;
  const QByteArray natif = QFile::encodeName(dossier);
  // The personal folder itself may be a link (to another disk, say): it is
  // what the user keeps there.
  const int fd = open(natif.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entrees;
  std::vector<NomListe> noms;
  lister_dossier(fd, noms);
  for (const NomListe& nom : noms) {
    if (_interrompu()) break;
    struct stat etat;
    // Moving a link frees nothing, whatever it points to.
    if (fstatat(fd, nom.nom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(etat.st_mode)) continue;
    const QByteArray chemin = natif + '/' + QByteArray::fromStdString(nom.nom);
    ElementVolumineux element{QFile::decodeName(chemin), 0, S_ISDIR(etat.st_mode), chemin};
    if (!S_ISDIR(etat.st_mode) && !S_ISREG(etat.st_mode)) continue;
    // Removing a file that has another name elsewhere frees nothing.
    if (S_ISREG(etat.st_mode) && etat.st_nlink <= 1) element.octets = _octets(etat);
    if (_tient_un_montage(element, montages)) continue;
    entrees.push_back(std::move(element));
  }
  close(fd);
  return entrees;
}

qint64 _taille_element(const ElementVolumineux& element) {
  const QByteArray natif = element.natif.isEmpty() ? QFile::encodeName(element.chemin) : element.natif;
  return _taille_natif(AT_FDCWD, natif.constData());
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
  const Usages usages = _usages_en_cours(QByteArrayLiteral("/proc"));
  const time_t maintenant = std::time(nullptr);
  for (const QString& dossier : dossiers) {
    const QByteArray dossier_natif = QFile::encodeName(dossier);
    const int fd = open(dossier_natif.constData(), OUVRIR_DOSSIER);
    if (fd < 0) continue;
    struct stat etat;
    std::vector<std::string> noms;
    if (fstat(fd, &etat) == 0) _lister(fd, noms);
    for (const std::string& nom : noms) {
      if (_interrompu()) break;
      // Judged and moved by its own bytes: its name made readable may be
      // another entry's ("caf\xe9" and "caf\uFFFD" read alike).
      const QByteArray natif = dossier_natif + '/' + QByteArray::fromStdString(nom);
      const QString nom_affiche = QFile::decodeName(QByteArray::fromStdString(nom));
      const QString chemin = dossier + u'/' + nom_affiche;
      // Another temporary folder (a TMPDIR below /tmp) is emptied of its
      // own entries, never taken whole.
      if (tient_l_un_de(chemin, dossiers)) continue;
      Examen examen{etat.st_dev, geteuid(), usages};
      _examiner(fd, nom.c_str(), examen);
      examen.etat.age = static_cast<qint64>(maintenant - examen.plus_recent);
      const SortTemporaire sort = sort_temporaire(nom_affiche, examen.etat);
      // An entry of another file system than the home's would go to that
      // file system's own trash, which the clean neither measures nor
      // empties: moving it would free nothing, and it is not offered.
      if (sort == SortTemporaire::deplacer) {
        if (_partira_avec_la_corbeille_natif(natif)) entrees.a_deplacer.push_back({chemin, examen.octets, natif});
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
  return !chemin.isEmpty() && _envoyer_a_la_corbeille_natif(QFile::encodeName(chemin), dans_corbeille);
}

bool _envoyer_a_la_corbeille_natif(const QByteArray& natif, QString* dans_corbeille) {
  const auto [dossier, nom] = _parent_et_nom(natif);
  if (nom.isEmpty() || point_ou_parent(nom.constData())) return false;
  // Without the home trash's parent folder, Qt 6.4 moves the entry into a
  // "files" folder of the working directory instead.
  const QString corbeille = _dossier_corbeille();
  if (corbeille.isEmpty() || !_creer_dossier(corbeille + QStringLiteral("/files")) ||
      !_creer_dossier(corbeille + QStringLiteral("/info")))
    return false;
  const int parent = open(dossier.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return false;
  struct stat entree;
  struct stat dans;
  const QByteArray racine = QFile::encodeName(corbeille);
  const int fichiers = open((racine + "/files").constData(), OUVRIR_DOSSIER);
  const int info = open((racine + "/info").constData(), OUVRIR_DOSSIER);
  bool envoye = false;
  if (fichiers >= 0 && info >= 0 && fstatat(parent, nom.constData(), &entree, AT_SYMLINK_NOFOLLOW) == 0 &&
      fstat(fichiers, &dans) == 0) {
    if (entree.st_dev == dans.st_dev) {
      QByteArray place;
      envoye = _jeter(parent, nom, fichiers, info, _fiche(natif), place);
      if (envoye && dans_corbeille) *dans_corbeille = QFile::decodeName(racine + "/files/" + place);
    } else if (const QString chemin = QFile::decodeName(natif); QFile::encodeName(chemin) == natif &&
                                                                 !nom_trop_long_pour_la_corbeille(QFile::decodeName(nom))) {
      // Another file system's own trash, which Qt knows how to find; only
      // for a name that reads back to the same bytes.
      envoye = QFile::moveToTrash(chemin, dans_corbeille);
    }
  }
  for (const int fd : {parent, fichiers, info})
    if (fd >= 0) close(fd);
  return envoye;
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
    bool montage = false;
    if (!regarder(fd, nom.c_str(), etat, montage)) continue;
    EntreeMesuree entree{std::move(nom), static_cast<quint64>(etat.st_dev), static_cast<quint64>(etat.st_ino),
                         _changement(etat), S_ISDIR(etat.st_mode), 0};
    // A disk mounted on an entry frees nothing of this one.
    if (!montage && etat.st_dev == dossier.st_dev) {
      if (S_ISREG(etat.st_mode)) {
        if (_dernier_nom(etat, vus)) entree.octets = _octets(etat);
      } else if (entree.est_dossier) {
        if (const int sous = openat(fd, entree.nom.c_str(), OUVRIR_DOSSIER); sous >= 0)
          entree.octets = _taille_dossier(sous, dossier.st_dev, vus);
      }
    }
    mesurees.push_back(std::move(entree));
  }
  return mesurees;
}

BilanVidage _vider_entrees(const QString& chemin, const std::vector<EntreeAVider>& entrees) {
  BilanVidage bilan;
  if (entrees.empty()) return bilan;
  const int corbeille = open(QFile::encodeName(chemin).constData(), OUVRIR_DOSSIER);
  if (corbeille < 0) {
    ++bilan.erreurs;
    return bilan;
  }
  const int fichiers = openat(corbeille, "files", OUVRIR_DOSSIER);
  struct stat etat_fichiers;
  if (fichiers < 0 || fstat(fichiers, &etat_fichiers) != 0) {
    ++bilan.erreurs;
  } else {
    std::unordered_map<std::string, const EntreeAVider*> listees;
    for (const EntreeAVider& entree : entrees) listees.emplace(entree.nom, &entree);
    const int info = openat(corbeille, "info", OUVRIR_DOSSIER);
    NomsMultiples multiples;
    Vidage vidage{etat_fichiers.st_dev, geteuid(), &multiples};
    // Only what was listed goes, and only while it is still the entry the
    // user saw: one put at its name since (restored and thrown away again,
    // under a reused inode number) stays with its record.
    const auto prendre = [&](const std::string& nom) {
      const auto trouvee = listees.find(nom);
      if (trouvee == listees.end()) return false;
      const EntreeAVider& entree = *trouvee->second;
      if (entree.inode == 0) return true;
      struct stat etat;
      if (fstatat(fichiers, nom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) != 0) return false;
      if (static_cast<quint64>(etat.st_dev) == entree.appareil && static_cast<quint64>(etat.st_ino) == entree.inode &&
          _changement(etat) == entree.changement)
        return true;
      ++bilan.remplacees;
      return false;
    };
    const bool liste = _vider_en_parallele(
        fichiers, etat_fichiers.st_dev, vidage,
        [&](const std::string& nom, Issue issue) {
          if (issue == Issue::echec) ++bilan.erreurs;
          if (issue != Issue::supprime || nom.empty()) return;
          // The record goes after its entry, so that an interruption never
          // leaves an entry that cannot be restored.
          if (info >= 0 && !_retirer(info, (nom + ".trashinfo").c_str(), 0)) ++bilan.erreurs;
        },
        prendre);
    if (!liste) ++bilan.erreurs;
    if (info >= 0) close(info);
    bilan.liberes = vidage.liberes;
    bilan.montages = vidage.montages;
    bilan.autres = vidage.autres;
  }
  if (fichiers >= 0) close(fichiers);
  close(corbeille);
  return bilan;
}

bool _partira_avec_la_corbeille(const QString& chemin) {
  return _partira_avec_la_corbeille_natif(QFile::encodeName(chemin));
}

bool _partira_avec_la_corbeille_natif(const QByteArray& natif) {
  struct stat entree;
  struct stat home;
  return lstat(natif.constData(), &entree) == 0 && stat(QFile::encodeName(QDir::homePath()).constData(), &home) == 0 &&
         entree.st_dev == home.st_dev;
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
  const int fichiers = openat(corbeille, "files", OUVRIR_DOSSIER);
  struct stat etat_fichiers;
  NomsMultiples multiples;
  Vidage vidage{0, geteuid(), &multiples};
  if (fichiers < 0) {
    if (errno != ENOENT) ++erreurs;
  } else if (fstat(fichiers, &etat_fichiers) != 0) {
    ++erreurs;
    close(fichiers);
  } else {
    vidage.appareil = etat_fichiers.st_dev;
    const int info = openat(corbeille, "info", OUVRIR_DOSSIER);
    // Only what is in the trash now goes: an entry put there meanwhile (by
    // this application or anything else) stays, with its restore record.
    // What is mounted in a trashed folder is not the trash's: it stays,
    // and so does the folder, with its record, so that it can still be
    // restored.
    const bool liste = _vider_en_parallele(fichiers, etat_fichiers.st_dev, vidage, [&](const std::string& nom, Issue issue) {
      if (issue == Issue::echec) ++erreurs;
      if (issue != Issue::supprime || nom.empty()) return;
      // The record goes after its entry, so that an interruption never
      // leaves an entry that cannot be restored.
      if (info >= 0 && !_retirer(info, (nom + ".trashinfo").c_str(), 0)) ++erreurs;
    });
    if (!liste) ++erreurs;
    if (info >= 0) {
      if (!_interrompu()) erreurs += _retirer_fiches_orphelines(info, fichiers);
      close(info);
    }
    close(fichiers);
  }
  close(corbeille);
  ResultatNettoyage resultat = resultat_vidage_linux(erreurs, vidage.liberes, taille_corbeille());
  resultat.sur_autre_systeme = vidage.montages;
  resultat.ignores = vidage.autres;
  return resultat;
}

}  // namespace sorvane
