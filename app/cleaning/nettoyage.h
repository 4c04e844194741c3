#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <string_view>
#include <vector>

namespace sorvane {

// Freeing disk space. Nothing personal is ever deleted outright: what is
// removed goes to the user's trash, from which it can be restored. Emptying
// the trash is the one final gesture, and it touches only what the user had
// already put aside and the temporary files. No operation here fails to its
// caller: what goes wrong is counted in `erreurs` or measures as 0.
//
// The slow operations (the estimate, the clean, the scan, the moves) are meant
// for worker threads; they stop early, with what they have, when the thread
// they run on is asked to stop.

struct ResultatNettoyage {
  int fichiers_supprimes = 0;  // entries moved to the trash, or 1 for a trash emptied
  qint64 octets_liberes = 0;
  int erreurs = 0;             // entries, or steps, that failed
  // What was left in place on purpose, neither freed nor a failure: entries on
  // (or holding) another file system, mounted there; entries a running
  // program uses; entries that are not the clean's to take (too recent, not
  // the user's, neither a file nor a folder).
  int sur_autre_systeme = 0;
  int en_usage = 0;
  int ignores = 0;
  // The bytes moved into a trash and still there: on the disk they were on
  // until that trash is emptied, so never counted as freed.
  qint64 octets_a_la_corbeille = 0;

  ResultatNettoyage& operator+=(const ResultatNettoyage& autre);
  friend bool operator==(const ResultatNettoyage&, const ResultatNettoyage&) = default;
};

// The personal folders the large-items scan looks into, under the home folder,
// with these exact names.
inline constexpr std::array<std::string_view, 5> DOSSIERS_A_SURVEILLER{"Downloads", "Desktop", "Documents",
                                                                        "Pictures", "Videos"};

// Fragments that make a name look like personal data.
inline constexpr std::array<std::string_view, 16> MOTS_DONNEES_SENSIBLES{
    "photo", "sauvegarde", "backup", "video",     "maman",     "papa",     "famille",   "souvenir",
    "document", "facture", "impot", "scan", "whatsapp", "telephone", "recuperee", "recupere"};

// How many large items the free-space window offers.
inline constexpr int LIMITE_GROS_ELEMENTS = 25;

// One large entry found directly inside a personal folder.
struct ElementVolumineux {
  QString chemin;
  qint64 octets = 0;  // at the time of the scan; a folder's is everything below it
  bool est_dossier = false;
  // The path as the system gave it (Linux: the kernel's bytes, which need not
  // be UTF-8), the one it is moved by; empty for an entry named only by
  // `chemin`, which then serves.
  QByteArray natif{};

  // The last component of the path, or the whole path when it has none.
  QString nom_affiche() const;
  // Whether the name suggests personal data (semble_sensible).
  bool sensible() const;

  friend bool operator==(const ElementVolumineux&, const ElementVolumineux&) = default;
};

// One entry of a trash, as the emptying's confirmation names it: the home
// trash, or the one a disk mounted below the home folder keeps at its top
// ($topdir/.Trash-$uid), where the moves from that disk go.
struct ElementCorbeille {
  QString corbeille;    // the trash folder, holding files/ and info/
  QByteArray nom;       // its name in files/, the kernel's bytes
  QString origine;      // where it was before: its restore record's Path; empty when unknown
  qint64 octets = 0;    // what emptying it frees: files with a name outside it free nothing
  bool est_dossier = false;
  // The entry that was listed: another one put at its name since then is not
  // the one the user saw, and stays. The kernel hands a freed inode number to
  // the next file made: the time of its last change tells them apart.
  quint64 appareil = 0;
  quint64 inode = 0;
  qint64 changement = 0;  // nanoseconds

  // The last component of where it came from, else its name in the trash.
  QString nom_affiche() const;
  // Whether it looks like personal data: its name, as for the large items, or
  // where it came from, a folder of documents, pictures, videos or music.
  bool sensible() const;

  friend bool operator==(const ElementCorbeille&, const ElementCorbeille&) = default;
};

// What the automatic clean would take, in its two parts: the temporary files
// (deleted with the clean's own click) and what the trashes hold (emptied only
// once the user has seen it listed and confirmed).
struct EstimationNettoyage {
  qint64 octets_temporaires = 0;
  int nombre_temporaires = 0;
  qint64 octets_corbeille = 0;
  int nombre_corbeille = 0;
  // Largest first. Empty on Windows, whose Recycle Bin only gives its totals.
  std::vector<ElementCorbeille> corbeille;

  qint64 total() const { return octets_temporaires + octets_corbeille; }
  friend bool operator==(const EstimationNettoyage&, const EstimationNettoyage&) = default;
};

// True when the name, lower-cased (full Unicode), contains one of
// MOTS_DONNEES_SENSIBLES. Accented letters are not folded: "Vidéos" does not
// contain "video".
bool semble_sensible(const QString& nom);

// A size as short text in the interface language: "1.5 Go", "2 Ko", "0 B".
QString formater_octets(qint64 octets);

// The bytes the temporary folders' clean would free, without removing anything.
qint64 taille_fichiers_temporaires();
// Moves to the trash the entries of the temporary folders that nobody uses:
// on Linux the user's own files and folders of the system's temporary
// folders, untouched for a day, that no running program holds, on the
// folder's own file system. The others stay, counted by why. Where each moved
// entry now lies is added to `dans_corbeille` when given.
ResultatNettoyage vider_fichiers_temporaires(QStringList* dans_corbeille = nullptr);

// The bytes in the user's trash. Linux: the home trash; Windows: the Recycle
// Bin of every drive.
qint64 taille_corbeille();
// Empties the trash for good. The bytes freed are those really removed; a
// file system mounted inside a trashed folder is never gone into, and that
// folder stays with it.
ResultatNettoyage vider_corbeille();

// What each trash holds: the home trash and those of the disks mounted below
// the home folder or as the user's removable media. Largest first.
std::vector<ElementCorbeille> contenu_corbeille();
// Empties these entries of the trashes for good, and their restore records;
// nothing else. An entry no longer the one listed stays. Linux; on Windows,
// whose Recycle Bin cannot be emptied item by item, the whole bin.
ResultatNettoyage vider_elements_corbeille(const std::vector<ElementCorbeille>& elements);

// What the automatic clean would free, its two parts apart.
EstimationNettoyage estimer_nettoyage_automatique();
// The temporary files deleted (through the trash), and what `confirmee`
// listed of the trashes emptied: whatever reached a trash after it was
// listed stays there. The bytes freed are measured.
ResultatNettoyage nettoyage_automatique(const EstimationNettoyage& confirmee);

// At most `limite` of the largest entries directly inside the personal
// folders, largest first, folders and files mixed. A link is never one, and is
// never measured through; a mount point, or a folder holding one, is never
// offered, and neither is a trash (a disk mounted as a personal folder keeps
// its own at its top).
std::vector<ElementVolumineux> analyser_gros_elements(int limite = LIMITE_GROS_ELEMENTS);
// Moves each entry to the trash, in order: that of the home, or of the disk
// the entry is on. Nothing leaves the disk: the scan's bytes are counted as
// gone to the trash, not freed. An entry that has become (or holds) a mount
// point since the scan stays.
ResultatNettoyage supprimer_elements(const std::vector<ElementVolumineux>& elements);

}  // namespace sorvane
