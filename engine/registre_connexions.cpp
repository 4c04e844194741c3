#include "registre_connexions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace sorvane::moteur {

namespace {

enum class Nature { autre, demarrage, arret, niveau };

template <std::size_t N>
std::string_view champ(const char (&texte)[N]) {
  return {texte, ::strnlen(texte, N)};
}

// As `last` reads them: the records of the system itself have "~" for their line and
// say what they are in their user name; older init programs gave the type alone.
Nature nature_de(const utmp& u) {
  const std::string_view utilisateur = champ(u.ut_user);
  if (champ(u.ut_line).starts_with("~")) {
    if (utilisateur == "shutdown") return Nature::arret;
    if (utilisateur == "reboot") return Nature::demarrage;
    if (utilisateur == "runlevel") return Nature::niveau;
  }
  if (u.ut_type == BOOT_TIME) return Nature::demarrage;
  if (u.ut_type == RUN_LVL) return Nature::niveau;
  return Nature::autre;
}

}  // namespace

void ajouter_enregistrements(ReleveRegistre& registre, std::string_view octets) {
  for (std::size_t debut = 0; debut + sizeof(utmp) <= octets.size(); debut += sizeof(utmp)) {
    utmp u{};
    std::memcpy(&u, octets.data() + debut, sizeof(utmp));
    const long long instant = u.ut_tv.tv_sec;
    if (!registre.premier_s) registre.premier_s = instant;
    const Nature nature = nature_de(u);
    if (nature == Nature::demarrage) {
      registre.demarrages.push_back({instant, instant, false});
      continue;
    }
    // Records before the first start read belong to a start the read began inside.
    if (registre.demarrages.empty()) continue;
    DemarrageRegistre& en_cours = registre.demarrages.back();
    if (instant > en_cours.derniere_s) en_cours.derniere_s = instant;
    // The run level is the low byte of the process field, as a character.
    const int niveau = u.ut_pid & 0xFF;
    if (nature == Nature::arret || (nature == Nature::niveau && (niveau == '0' || niveau == '6')))
      en_cours.fin_propre = true;
  }
}

std::optional<ReleveRegistre> analyser_registre(std::string_view octets) {
  ReleveRegistre registre;
  ajouter_enregistrements(registre, octets);
  if (registre.demarrages.empty()) return std::nullopt;
  return registre;
}

std::optional<ReleveRegistre> lire_registre(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  ReleveRegistre registre;
  struct stat infos {};
  if (::fstat(fd, &infos) == 0 && S_ISREG(infos.st_mode) && infos.st_size > 0) {
    const auto taille = static_cast<std::size_t>(infos.st_size);
    const std::size_t entiers = taille - taille % sizeof(utmp);
    const std::size_t a_lire =
        std::min(entiers, TAILLE_MAX_REGISTRE - TAILLE_MAX_REGISTRE % sizeof(utmp));
    // A few dozen records at a time: the engine's memory stays what it was.
    std::array<char, 64 * sizeof(utmp)> tampon{};
    std::size_t position = entiers - a_lire;
    while (position < entiers) {
      const std::size_t voulu = std::min(tampon.size(), entiers - position);
      const ssize_t n = ::pread(fd, tampon.data(), voulu, static_cast<off_t>(position));
      // A file cut short while read: what was read stands.
      if (n <= 0 || static_cast<std::size_t>(n) % sizeof(utmp) != 0) break;
      ajouter_enregistrements(registre, std::string_view(tampon.data(), static_cast<std::size_t>(n)));
      position += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (registre.demarrages.empty()) return std::nullopt;
  return registre;
}

int compter_arrets_registre(const ReleveRegistre& registre, long long limite_s) {
  int nb = 0;
  // The last start is the running one: it has not ended yet.
  for (std::size_t i = 0; i + 1 < registre.demarrages.size(); ++i) {
    const auto& d = registre.demarrages[i];
    if (d.derniere_s >= limite_s && !d.fin_propre) ++nb;
  }
  return nb;
}

}  // namespace sorvane::moteur
