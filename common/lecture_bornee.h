// Reading a file that someone else may have put in its place: a fifo would
// block the reader for ever, a device or a huge file would fill its memory, a
// JSON text nested a hundred thousand times would overflow its stack. Shared
// by the engine, the watcher and the application.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <fstream>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sorvane {

// A settings record of a few members (the language, the last analysis, the
// watcher's state): a thousand times its real size.
inline constexpr std::size_t TAILLE_MAX_REGLAGES = std::size_t{64} << 10;
// The documents this product writes are a few levels deep; far more than any
// newer version would need, far less than what strains a recursive reader.
inline constexpr std::size_t PROFONDEUR_JSON_MAX = 64;

enum class IssueLecture {
  lu,
  absent,
  // A fifo, a device, a folder, a socket, or a link where none belongs.
  pas_regulier,
  trop_gros,
  // The system refused or failed the read (rights, input/output).
  illisible,
};

struct LectureBornee {
  IssueLecture issue = IssueLecture::illisible;
  std::string contenu;  // the whole file when read, empty otherwise
  int erreur_systeme = 0;  // errno of an unreadable file, where known

  bool lu() const { return issue == IssueLecture::lu; }
};

enum class Liens {
  suivis,
  // For the files a program keeps for itself: a link there was put by someone
  // else.
  refuses,
};

// The whole of a regular file of at most `taille_max` bytes. It is opened
// without blocking and looked at before anything is read: a fifo or a device
// costs nothing. A file that grows past the bound while read is refused too.
// The files of /proc say 0 bytes and are read as they come, under the same
// bound.
inline LectureBornee lire_fichier_borne(const std::filesystem::path& chemin, std::size_t taille_max,
                                        Liens liens = Liens::suivis) {
  LectureBornee lecture;
#ifdef _WIN32
  std::error_code erreur;
  const auto etat = liens == Liens::refuses ? std::filesystem::symlink_status(chemin, erreur)
                                            : std::filesystem::status(chemin, erreur);
  if (etat.type() == std::filesystem::file_type::not_found) {
    lecture.issue = IssueLecture::absent;
    return lecture;
  }
  if (erreur) return lecture;
  if (etat.type() != std::filesystem::file_type::regular) {
    lecture.issue = IssueLecture::pas_regulier;
    return lecture;
  }
  const auto taille = std::filesystem::file_size(chemin, erreur);
  if (!erreur && taille > taille_max) {
    lecture.issue = IssueLecture::trop_gros;
    return lecture;
  }
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) return lecture;
  // One byte more than the size said: a file that grew meanwhile shows it.
  std::string contenu(static_cast<std::size_t>(erreur ? taille_max : std::min<std::uintmax_t>(taille, taille_max)) + 1,
                      '\0');
  flux.read(contenu.data(), static_cast<std::streamsize>(contenu.size()));
  if (flux.bad()) return lecture;
  contenu.resize(static_cast<std::size_t>(flux.gcount()));
  // Changing while read: nothing whole to give.
  if (!erreur && contenu.size() > taille) return lecture;
#else
  int drapeaux = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (liens == Liens::refuses) drapeaux |= O_NOFOLLOW;
  int fd = -1;
  do {
    fd = ::open(chemin.c_str(), drapeaux);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    lecture.erreur_systeme = errno;
    // ELOOP: the link refused; ENXIO: a socket.
    lecture.issue = errno == ENOENT || errno == ENOTDIR ? IssueLecture::absent
                    : errno == ELOOP || errno == ENXIO  ? IssueLecture::pas_regulier
                                                        : IssueLecture::illisible;
    return lecture;
  }
  struct stat infos {};
  IssueLecture refus = IssueLecture::lu;
  if (::fstat(fd, &infos) != 0) {
    lecture.erreur_systeme = errno;
    refus = IssueLecture::illisible;
  }
  else if (!S_ISREG(infos.st_mode))
    refus = IssueLecture::pas_regulier;
  else if (infos.st_size > 0 && static_cast<std::uintmax_t>(infos.st_size) > taille_max)
    refus = IssueLecture::trop_gros;
  if (refus != IssueLecture::lu) {
    ::close(fd);
    lecture.issue = refus;
    return lecture;
  }
  std::string contenu;
  // The size said up front spares the buffer its doublings.
  if (infos.st_size > 0) contenu.reserve(static_cast<std::size_t>(infos.st_size) + 1);
  std::array<char, std::size_t{64} << 10> tampon{};
  while (true) {
    // One byte past the bound tells a file of exactly the bound from a larger one.
    const std::size_t place = taille_max + 1 - contenu.size();
    const ssize_t lu = ::read(fd, tampon.data(), std::min(place, tampon.size()));
    if (lu > 0) {
      contenu.append(tampon.data(), static_cast<std::size_t>(lu));
      if (contenu.size() > taille_max) break;
    } else if (lu == 0) {
      break;
    } else if (errno != EINTR) {
      lecture.erreur_systeme = errno;
      ::close(fd);
      return lecture;
    }
  }
  ::close(fd);
#endif
  if (contenu.size() > taille_max) {
    lecture.issue = IssueLecture::trop_gros;
    return lecture;
  }
  lecture.issue = IssueLecture::lu;
  lecture.contenu = std::move(contenu);
  return lecture;
}

// Whether the arrays and objects of a JSON text nest deeper than
// `profondeur_max`, counted outside its strings. One pass, no stack: what
// comes after it (parsing, copying, writing back) may then recurse safely. A
// text that is not JSON may pass; its parser refuses it.
inline bool json_trop_profond(std::string_view texte, std::size_t profondeur_max) {
  std::size_t profondeur = 0;
  bool dans_chaine = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (dans_chaine) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        dans_chaine = false;
    } else if (c == '"') {
      dans_chaine = true;
    } else if (c == '[' || c == '{') {
      if (++profondeur > profondeur_max) return true;
    } else if ((c == ']' || c == '}') && profondeur > 0) {
      --profondeur;
    }
  }
  return false;
}

}  // namespace sorvane
