// sorvane_limite_cpu POURCENTAGE
//
// Caps the speed of every processor at POURCENTAGE of its hardware maximum
// (100 gives the maximum back) by writing each cpufreq policy's
// scaling_max_freq. The application runs it as root through pkexec when the
// system's cpupower is missing or cannot serve. Being run as root, it writes
// nothing unless its one argument is a whole percentage from 50 to 100, and
// then only files named scaling_max_freq that already exist in the policies'
// folders, never through a link. It reads no setting of its environment:
// the tests' build of it alone (SORVANE_AIDE_ESSAIS) works on a fixture tree.
//
// Exit status: 0 done, 1 a write failed, 2 wrong arguments, 3 no cpufreq.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/limite_processeur.h"

namespace {

#ifdef SORVANE_AIDE_ESSAIS
// The tests' own build of the helper works on the fixture tree that
// SORVANE_RACINE names, as the engine does.
std::string racine() {
  const char* valeur = std::getenv("SORVANE_RACINE");
  std::string r = valeur == nullptr ? std::string() : std::string(valeur);
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}
#else
// The installed helper runs as root on this machine's own files, whatever
// the environment it was started with says: run by sudo or from a root
// shell, it still hears of no other tree.
std::string racine() { return {}; }
#endif

bool ecrire_plafond(const std::string& dossier, long long khz) {
  const std::string chemin = dossier + "/scaling_max_freq";
  // Neither the policy's folder nor its file may be a link: a number written
  // as root lands in the kernel's file, never in whatever a link names.
  const int fd_dossier = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int fd = fd_dossier < 0 ? -1 : ::openat(fd_dossier, "scaling_max_freq", O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  const int erreur_ouverture = errno;
  if (fd_dossier >= 0) ::close(fd_dossier);
  if (fd < 0) {
    std::fprintf(stderr, "%s : %s\n", chemin.c_str(), std::strerror(erreur_ouverture));
    return false;
  }
  const std::string texte = std::to_string(khz) + "\n";
  const ssize_t ecrit = ::write(fd, texte.data(), texte.size());
  const int erreur = errno;
  ::close(fd);
  if (ecrit != static_cast<ssize_t>(texte.size())) {
    std::fprintf(stderr, "%s : %s\n", chemin.c_str(),
                 ecrit < 0 ? std::strerror(erreur) : "ecriture incomplete");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto pourcentage =
      argc == 2 ? sorvane::lire_pourcentage_limite(argv[1]) : std::optional<int>{};
  if (!pourcentage) {
    std::fprintf(stderr, "usage : sorvane_limite_cpu POURCENTAGE (%d a 100)\n",
                 sorvane::PLANCHER_LIMITE_CPU);
    return 2;
  }
  const auto politiques = sorvane::lister_politiques(racine());
  if (politiques.empty()) {
    std::fprintf(stderr, "cpufreq absent : aucune vitesse a limiter\n");
    return 3;
  }
  // Every policy is tried, so that giving the maximum back leaves none capped
  // because another one failed.
  bool tout_ecrit = true;
  for (const auto& politique : politiques)
    tout_ecrit = ecrire_plafond(politique.dossier, sorvane::plafond_khz(politique, *pourcentage)) &&
                 tout_ecrit;
  return tout_ecrit ? 0 : 1;
}
