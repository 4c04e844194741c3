#pragma once

// The decisions behind freeing space, free of any file or system call, so that
// both platforms' forms can be checked on any machine. The backends only act
// on what these settle.

#include "cleaning/nettoyage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace sorvane {

// A size as short text: from 2^30 bytes up, gigabytes with one decimal; then
// whole megabytes, kilobytes, bytes. Ties go to the even neighbour, the
// decimal separator is a point, the units are French unless `langue` is "en".
// A negative size shows as 0.
QString formater_octets(qint64 octets, const QString& langue);

// The `limite` largest candidates, largest first; equal sizes keep their order.
std::vector<ElementVolumineux> garder_les_plus_gros(std::vector<ElementVolumineux> candidats, int limite);

// Whether a temporary folder may be emptied: never the root, the home folder,
// a folder that holds either, nor the trash or anything around it. Everything
// in a temporary folder goes and the trash is then emptied, so a TEMP naming
// the home folder would otherwise end in the permanent loss of all of it.
// Paths are absolute and canonical.
bool dossier_temporaire_acceptable(const QString& dossier, const QString& home, const QString& corbeille);

// Linux: whether a folder is one of the system's temporary folders (/tmp and
// /var/tmp, given in `systeme`) or lies below one. A TEMP or TMPDIR naming
// anything else (a personal folder, a cache) is never emptied: the clean
// takes what it finds there for leftovers.
bool dossier_temporaire_du_systeme(const QString& dossier, const QStringList& systeme);

// Windows: under the home folder, only AppData/Local/Temp (or below it) is a
// temporary folder; outside it, what dossier_temporaire_acceptable allows.
bool dossier_temporaire_windows(const QString& dossier, const QString& home);

// True when `chemin` is one of `chemins` or holds one of them below it. Paths
// are absolute and canonical.
bool tient_l_un_de(const QString& chemin, const QStringList& chemins);

// Where a trash entry came from, by its restore record (.trashinfo): the Path
// of its [Trash Info] group, percent-decoded; relative, it is below the top
// of the disk the trash belongs to, `sommet`. Empty when the record gives
// none.
QString origine_fiche_corbeille(const QByteArray& fiche, const QString& sommet);

// Linux: whether the disk mounted at `point` may hold a trash of the user's
// that the clean covers: mounted below the home folder (a disk put in place
// of a personal folder), or as the user's removable media (/media/<user>,
// /run/media/<user>). Paths are absolute and canonical.
bool montage_avec_corbeille(const QString& point, const QString& home, const QString& utilisateur);

// Whether an entry that came from `origine` was inside one of the personal
// folders `dossiers`: what it holds may be the user's own, whatever its name.
bool vient_d_un_dossier_personnel(const QString& origine, const QStringList& dossiers);

// Largest first; equal sizes keep their order.
void trier_corbeille(std::vector<ElementCorbeille>& elements);

// The mount point of one line of /proc/self/mountinfo (its fifth field, the
// octal escapes of spaces and the like decoded); empty when the line has none.
QString point_de_montage(const QByteArray& ligne);

// The file one line of /proc/<pid>/maps maps: its device (major, minor) and
// inode; inode 0 for an anonymous mapping or a line that is not one.
struct FichierProjete {
  unsigned int majeur = 0;
  unsigned int mineur = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FichierProjete&, const FichierProjete&) = default;
};
FichierProjete fichier_projete(const QByteArray& ligne);

// Linux: the names a running session keeps in the temporary folders: the
// display's sockets and locks (.X11-unix, .X0-lock, .ICE-unix...), the
// agents' and multiplexers' folders (ssh-*, tmux-*, pulse-*, pipewire-*),
// systemd's private folders, Kerberos tickets, and any lock or pid file.
// Moving one would cut the session off from it, whatever its age.
bool nom_de_session(const QString& nom);

// An entry of a temporary folder that has not been touched for this long is
// a leftover; anything younger may belong to a program at work.
inline constexpr qint64 AGE_MINIMUM_TEMPORAIRE = 24 * 3600;

// What the probe saw of one entry of a temporary folder, it and everything
// below it.
struct EtatTemporaire {
  bool fichier_ou_dossier = false;  // a regular file or a folder, read through whole
  bool a_l_utilisateur = false;     // it and all below belong to the user
  qint64 age = 0;                   // seconds since the latest change below it
  bool autre_systeme = false;       // is, or holds, a mount point
  bool en_usage = false;            // held open, a current folder, or holds a socket or pipe
};

enum class SortTemporaire { deplacer, sur_autre_systeme, en_usage, ignore };

// What becomes of an entry named `nom`: moved only when it is a file or
// folder of the user's, old enough, used by nobody and on the temporary
// folder's own file system. The reasons are checked in this order.
SortTemporaire sort_temporaire(const QString& nom, const EtatTemporaire& etat);

// Adds one entry left in place to the count of its reason.
void compter_laissee(ResultatNettoyage& resultat, SortTemporaire sort);

// Linux: whether a name is too long for the home trash. The trash records an
// entry under its name plus a counter and ".trashinfo"; past the file system's
// 255 bytes Qt's move to the trash never returns, so such an entry is left
// where it is and counted as an error.
bool nom_trop_long_pour_la_corbeille(const QString& nom);

// Windows: SHEmptyRecycleBinW without confirmation, progress window or sound.
inline constexpr unsigned int DRAPEAUX_VIDAGE_CORBEILLE = 0x1 | 0x2 | 0x4;

// Windows: the emptying's result from SHEmptyRecycleBinW's answer and the
// Recycle Bin measured before and after. S_OK and S_FALSE are success, and so
// is a bin empty before and after; the bytes are those that left, whatever the
// answer.
ResultatNettoyage resultat_vidage_windows(long code, qint64 avant, qint64 apres);

// Linux: the emptying's result from the direct removal: its errors, the bytes
// it removed and what the trash measures afterwards. Done only without error
// and with nothing left.
ResultatNettoyage resultat_vidage_linux(int erreurs, qint64 liberes, qint64 reste);

}  // namespace sorvane
