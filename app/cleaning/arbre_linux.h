#pragma once

// Walking a folder tree on Linux the way a walk that deletes must: without
// recursion, so that no depth can exhaust the stack; with a bounded number of
// open folders, so that no depth can exhaust the descriptors; never through a
// link, never into another file system; on the kernel's bytes. Every walk of
// the cleaning (sizes, the emptying, the temporary files, the large items)
// goes through here.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sorvane::detail {

// O_NOFOLLOW: a link in place of a folder is refused, never gone through.
inline constexpr int OUVRIR_DOSSIER = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How many folders of one walk stay open at most; the ones above are opened
// again, checked, on the way back up.
inline constexpr std::size_t DOSSIERS_OUVERTS_MAX = 16;

bool point_ou_parent(const char* nom);

// One name of a folder, with the type its listing gives (DT_*, DT_UNKNOWN on
// file systems that give none).
struct NomListe {
  std::string nom;
  unsigned char type = 0;
};

// Every name of the open folder `fd` (left open), "." and ".." aside; false
// when it cannot be read through, with what was read in `noms`.
bool lister_dossier(int fd, std::vector<NomListe>& noms);

// Whether the entry `nom` of the folder `dfd` (or `dfd` itself, with
// AT_EMPTY_PATH and an empty name) is the root of a mount. A bind mount of the
// same file system shares its device number: only this tells it apart.
bool racine_de_montage(int dfd, const char* nom, int drapeaux);

// Looks at the entry `nom` of the folder `dfd` without following a link: its
// stat, and in `montage` whether it is the root of a mount, in one call (a
// walk that deletes asks this of every entry). False when it cannot be seen.
bool regarder(int dfd, const char* nom, struct stat& etat, bool& montage);

// Opens the folder `nom` of `parent`, seen as `vu` and the user's, with the
// access its owner needs to empty it: a folder made read-only (a module cache,
// a copied disc) keeps its entries otherwise. The mode is changed only on the
// folder opened without following a link and checked to be the one seen,
// never through a name: a link swapped in meanwhile leads nowhere. -1 when it
// cannot be opened, is no longer that folder or is not the user's.
int ouvrir_pour_vider(int parent, const char* nom, const struct stat& vu, uid_t utilisateur);

// The folders from a walk's root down to where it stands, each with its names.
// Only the lowest DOSSIERS_OUVERTS_MAX hold a descriptor.
class PileDossiers {
 public:
  PileDossiers() = default;
  PileDossiers(const PileDossiers&) = delete;
  PileDossiers& operator=(const PileDossiers&) = delete;
  ~PileDossiers();

  enum class Entree { entre, autre_systeme, echec };

  // Starts at the open folder `fd`, which this takes over: listed whole, or
  // false (and closed) when it cannot be.
  bool commencer(int fd);
  // Starts at the open folder `fd`, taken over, as if it held only `noms`.
  bool commencer(int fd, std::vector<NomListe> noms);
  // Starts at the folder `nom` of `parent`, as entrer would go into it.
  Entree commencer(int parent, const char* nom, dev_t appareil, const struct stat* vu = nullptr);

  // Goes down into the folder `nom` of the one on top, opened here or handed
  // over as `fd`: on the file system `appareil` and not a mount's root, else
  // autre_systeme; the inode seen as `vu` when given, and listed whole, else
  // echec. Nothing is pushed unless it is entre.
  Entree entrer(const char* nom, dev_t appareil, const struct stat* vu = nullptr, int fd = -1);

  // The next name of the folder on top, or null once all have been given.
  const NomListe* suivant();

  // Back up into the parent of the folder on top, whose descriptor is open
  // again. False when that parent is no longer where the walk left it (moved
  // meanwhile): the walk cannot go on, and the pile is emptied.
  bool sortir();

  bool vide() const { return niveaux_.empty(); }
  std::size_t profondeur() const { return niveaux_.size(); }
  // The folder on top: its descriptor, its name in its parent, its owner.
  int fd() const { return niveaux_.back().fd; }
  const std::string& nom() const { return niveaux_.back().nom; }
  uid_t proprietaire() const { return niveaux_.back().proprietaire; }

 private:
  struct Niveau {
    std::string nom;
    dev_t appareil = 0;
    ino_t numero = 0;
    uid_t proprietaire = 0;
    int fd = -1;
    std::vector<NomListe> noms;
    std::size_t prochain = 0;
  };

  bool empiler(int fd, std::string nom, const struct stat& etat, const std::vector<NomListe>* noms = nullptr);
  Entree ouvrir(int parent, const char* nom, dev_t appareil, const struct stat* vu, int fd);
  void vider();

  std::vector<Niveau> niveaux_;
  std::size_t premier_ouvert_ = 0;
};

}  // namespace sorvane::detail
