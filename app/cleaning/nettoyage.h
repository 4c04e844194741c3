#pragma once

#include <QByteArray>
#include <QString>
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
// folder's own file system. The others stay, counted by why.
ResultatNettoyage vider_fichiers_temporaires();

// The bytes in the user's trash. Linux: the home trash; Windows: the Recycle
// Bin of every drive.
qint64 taille_corbeille();
// Empties the trash for good. The bytes freed are those really removed; a
// file system mounted inside a trashed folder is never gone into, and that
// folder stays with it.
ResultatNettoyage vider_corbeille();

// What the automatic clean will free: the temporary files and the trash.
qint64 estimer_nettoyage_automatique();
// The temporary files to the trash, then the trash emptied. The bytes freed
// are measured: when nothing else changed meanwhile, exactly the estimate.
ResultatNettoyage nettoyage_automatique();

// At most `limite` of the largest entries directly inside the personal
// folders, largest first, folders and files mixed. A link is never one, and is
// never measured through; a mount point, or a folder holding one, is never
// offered.
std::vector<ElementVolumineux> analyser_gros_elements(int limite = LIMITE_GROS_ELEMENTS);
// Moves each entry to the trash, in order. The bytes counted are the scan's.
// An entry that has become (or holds) a mount point since the scan stays.
ResultatNettoyage supprimer_elements(const std::vector<ElementVolumineux>& elements);

}  // namespace sorvane
