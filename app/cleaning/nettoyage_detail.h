#pragma once

// What each platform's backend gives the common operations, and the tests.

#include "cleaning/nettoyage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QThread;

#include <cstddef>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <optional>
#include <string>
#include <vector>

namespace sorvane::detail {

// The bytes of the regular files of these entries: a file its size, a folder
// everything below it, on the folder's own file system. A link is never
// measured through (it gives nothing); what cannot be read is skipped; a file
// with several names counts once all of them are among these entries, and not
// at all otherwise: removing them would not free it.
qint64 _taille_entrees(const QStringList& chemins);

// One entry.
inline qint64 _taille(const QString& chemin) { return _taille_entrees({chemin}); }

// Moves one entry (a folder with everything in it) to the user's trash; false
// when it could not go there, and then it is where it was. `dans_corbeille`,
// when given, receives where it now lies.
bool _envoyer_a_la_corbeille(const QString& chemin, QString* dans_corbeille = nullptr);
// The same for a path as the system gives it (Linux: the kernel's bytes, which
// need not be UTF-8). Never filled on Windows, where it is always false.
bool _envoyer_a_la_corbeille_natif(const QByteArray& natif, QString* dans_corbeille = nullptr);

// The trash entry that a move just made, from where it lies; none on Windows,
// whose Recycle Bin is only emptied whole.
std::optional<ElementCorbeille> _element_corbeille(const QString& dans_corbeille);

// Fills in the trash's part of an estimate: its entries, or on Windows the
// Recycle Bin's totals.
void _estimer_corbeille(EstimationNettoyage& estimation);

// Every trash folder the user has: the home trash first, then those of the
// disks mounted below the home folder or as the user's removable media
// (whose tops hold them as .Trash-$uid, or .Trash/$uid). Only those that
// exist, as folders of the user's own (Linux); none on Windows.
QStringList _dossiers_corbeille();

#ifndef _WIN32
// One entry of a folder, as it was when measured.
struct EntreeMesuree {
  std::string nom;
  quint64 appareil = 0;
  quint64 inode = 0;
  qint64 changement = 0;  // its status's last change, in nanoseconds
  bool est_dossier = false;
  qint64 octets = 0;  // what removing it would free
};

// Every entry of the open folder `fd`, with the bytes removing it would free:
// a file with several names counts with the last of its names among them, and
// not at all when one lies elsewhere; a mount point frees nothing.
std::vector<EntreeMesuree> _mesurer_entrees(int fd);

// One entry of a trash's files/ to remove, and what it must still be: an
// entry put at its name since it was listed stays (appareil and inode 0:
// whatever is there).
struct EntreeAVider {
  std::string nom;
  quint64 appareil = 0;
  quint64 inode = 0;
  qint64 changement = 0;
};

#endif

#ifndef _WIN32
// The time of the last change of a file's status, in nanoseconds: with its
// device and inode, what tells it from a file made later in its place.
inline qint64 _changement(const struct stat& etat) {
  return static_cast<qint64>(etat.st_ctim.tv_sec) * 1'000'000'000 + etat.st_ctim.tv_nsec;
}

// How the removal of entries of one trash went.
struct BilanVidage {
  int erreurs = 0;
  int montages = 0;    // left because a file system is mounted in them
  int autres = 0;      // another account's, left as they are
  int remplacees = 0;  // not the entry listed any more
  qint64 liberes = 0;
};

// Removes the given entries of the trash folder `corbeille` (files/, with
// their records in info/), each only when it is still the one listed.
BilanVidage _vider_entrees(const QString& corbeille, const std::vector<EntreeAVider>& entrees);
#endif

// Whether an entry, once moved to the trash, leaves with vider_corbeille. On
// Linux an entry of another file system goes to that file system's own trash,
// which the clean neither measures nor empties: moving it would free nothing.
bool _partira_avec_la_corbeille(const QString& chemin);
bool _partira_avec_la_corbeille_natif(const QByteArray& natif);

// The folder of the home trash (Linux), the one QFile::moveToTrash fills;
// empty on Windows.
QString _dossier_corbeille();

// The temporary folders, each once, in order; canonical paths. Linux: TMPDIR
// and TEMP when they name a folder below /tmp or /var/tmp, then those two;
// Windows: TEMP, then AppData/Local/Temp under the home folder.
QStringList _dossiers_temporaires();

// The candidates that exist as folders, canonical, each once, in order, that
// dossier_temporaire_acceptable and `propre` allow.
QStringList _retenir_dossiers_temporaires(const QStringList& candidats,
                                          const std::function<bool(const QString&)>& propre);

// One entry the temporary clean moves, with the bytes it frees. `natif`, the
// path as the system gave it (Linux), is the one it is moved by; `chemin` is
// only its readable form.
struct EntreeTemporaire {
  QString chemin;
  qint64 octets = 0;
  QByteArray natif{};
};

// The entries of the temporary folders, sorted out: those the clean moves, in
// order, and the count of those it leaves, by reason (only the counts of what
// is left are set).
struct EntreesTemporaires {
  std::vector<EntreeTemporaire> a_deplacer;
  ResultatNettoyage laissees;
};
EntreesTemporaires _entrees_temporaires();

// The entries directly inside the personal folder `dossier` that the scan of
// large items may offer, in the order it lists them: files with their size,
// folders not yet measured; never a link, nor a folder that is or holds one
// of `montages`.
std::vector<ElementVolumineux> _entrees_gros_elements(const QString& dossier, const QStringList& montages);

// The bytes of one entry such a scan offers, as _taille measures them.
qint64 _taille_element(const ElementVolumineux& element);

// Whether an entry, by its real path, is one of `montages` or holds one.
bool _tient_un_montage(const ElementVolumineux& element, const QStringList& montages);

// The mount points (Linux, canonical paths); none on Windows. A folder that
// holds one does not leave whole with the trash.
QStringList _points_de_montage();

// Whether the thread this runs on was asked to stop; on a helper thread of a
// scan or an emptying, whether the thread it helps was.
bool _interrompu();
// Makes this thread a helper of `fil` (none: of no other thread).
void _obeir_au_fil(const QThread* fil);

// How many threads a scan or an emptying may share its work among: the
// processors this process may run on, at most 4; 1 on a single processor,
// where more would only take turns.
std::size_t _fils_de_travail(std::size_t taches);

}  // namespace sorvane::detail
