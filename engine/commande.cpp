#include "commande.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/lecture.h"
#include "texte.h"

extern char** environ;

namespace sorvane::moteur {

namespace {

using Horloge = std::chrono::steady_clock;

struct Tube {
  int fds[2] = {-1, -1};
  ~Tube() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void fermer(int i) {
    if (fds[i] >= 0) ::close(fds[i]);
    fds[i] = -1;
  }
};

bool est_executable(const std::string& chemin) {
  struct stat infos {};
  return ::stat(chemin.c_str(), &infos) == 0 && S_ISREG(infos.st_mode) &&
         ::access(chemin.c_str(), X_OK) == 0;
}

// Kills the whole process group: a script's own children must not outlive it.
void tuer_groupe(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

int statut_de(int etat) {
  if (WIFEXITED(etat)) return WEXITSTATUS(etat);
  if (WIFSIGNALED(etat)) return -WTERMSIG(etat);
  return -1;
}

double budget_initial() {
  const char* valeur = std::getenv("SORVANE_BUDGET_COMMANDES");
  if (valeur == nullptr) return BUDGET_COMMANDES;
  const auto secondes = lire_entier(valeur);
  return secondes && *secondes >= 0 ? static_cast<double>(*secondes) : BUDGET_COMMANDES;
}

double& budget() {
  static double restant = budget_initial();
  return restant;
}

// The engine's own environment with LC_ALL=C: messages, numbers and dates in the
// forms the engine parses. LC_ALL overrides every other locale variable, and gettext
// ignores LANGUAGE in the C locale.
std::vector<std::string> environnement_c() {
  std::vector<std::string> env;
  for (char** v = environ; v != nullptr && *v != nullptr; ++v)
    if (!commence_par(*v, "LC_ALL=")) env.emplace_back(*v);
  env.emplace_back("LC_ALL=C");
  return env;
}

}  // namespace

double budget_commandes_restant() { return std::max(budget(), 0.0); }

void fixer_budget_commandes(double secondes) { budget() = secondes; }

std::optional<std::string> trouver_programme(std::string_view nom) {
  if (nom.empty() || nom.find('/') != std::string_view::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view reste(path);
  while (true) {
    const std::size_t fin = reste.find(':');
    const std::string_view dossier = reste.substr(0, fin);
    std::string chemin(dossier.empty() ? std::string_view(".") : dossier);
    chemin += '/';
    chemin += nom;
    if (est_executable(chemin)) return chemin;
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
  return std::nullopt;
}

bool programme_trouve(std::string_view nom) { return trouver_programme(nom).has_value(); }

namespace {

bool root_seul_modifie(const std::string& chemin) {
  struct stat infos {};
  return ::lstat(chemin.c_str(), &infos) == 0 && infos.st_uid == 0 &&
         (infos.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::optional<std::string> programme_systeme(std::string_view nom) {
  if (nom.empty() || nom.find('/') != std::string_view::npos || nom == "." || nom == "..")
    return std::nullopt;
  for (const char* dossier : {"/usr/bin", "/usr/sbin", "/bin", "/sbin"}) {
    const std::string chemin = std::string(dossier) + '/' + std::string(nom);
    char* brut = ::realpath(chemin.c_str(), nullptr);
    if (brut == nullptr) continue;
    std::string resolu(brut);
    std::free(brut);
    if (!est_executable(resolu) || !root_seul_modifie(resolu)) continue;
    // Each folder on the way, up to "/": none may be swapped by anyone but root.
    bool sur = true;
    for (std::string haut = resolu; sur && haut != "/";) {
      haut.erase(std::max<std::size_t>(haut.rfind('/'), 1));
      sur = root_seul_modifie(haut);
    }
    if (sur) return resolu;
  }
  return std::nullopt;
}

std::optional<ResultatCommande> executer_commande(const std::vector<std::string>& commande,
                                                  double timeout) {
  if (commande.empty()) return std::nullopt;
  const auto programme = commence_par(commande.front(), "/")
                             ? std::optional<std::string>(commande.front())
                             : trouver_programme(commande.front());
  if (!programme || !est_executable(*programme)) return std::nullopt;
  const double restant = budget_commandes_restant();
  if (restant <= 0) return std::nullopt;
  const double delai = std::min(timeout, restant);

  Tube sortie;
  Tube erreur;
  if (::pipe2(sortie.fds, O_CLOEXEC) != 0 || ::pipe2(erreur.fds, O_CLOEXEC) != 0)
    return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributs;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributs);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, sortie.fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, erreur.fds[1], STDERR_FILENO);
  // Its own process group, so that the time-out can kill what it starts too.
  posix_spawnattr_setpgroup(&attributs, 0);
  sigset_t defaut;
  sigemptyset(&defaut);
  sigaddset(&defaut, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributs, &defaut);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> arguments;
  arguments.reserve(commande.size() + 1);
  for (const auto& argument : commande) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  std::vector<std::string> env = environnement_c();
  std::vector<char*> variables;
  variables.reserve(env.size() + 1);
  for (auto& variable : env) variables.push_back(variable.data());
  variables.push_back(nullptr);

  const auto debut = Horloge::now();
  pid_t pid = -1;
  const int echec = ::posix_spawn(&pid, programme->c_str(), &actions, &attributs,
                                  arguments.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  sortie.fermer(1);
  erreur.fermer(1);
  if (echec != 0) return std::nullopt;
  // Whatever way the command ends, its time comes off the budget. A command cut
  // at its limit spends the whole of it: the wait rounds to the millisecond and
  // may end a hair early, and the crumb of budget left would let the next
  // command start only to be killed at once.
  struct Decompte {
    Horloge::time_point debut;
    double au_moins = 0;
    ~Decompte() {
      budget() -= std::max(std::chrono::duration<double>(Horloge::now() - debut).count(), au_moins);
    }
  } decompte{debut};

  const auto limite = debut + std::chrono::duration_cast<Horloge::duration>(
                                  std::chrono::duration<double>(delai));
  std::string brut_sortie;
  std::string brut_erreur;
  std::array<char, 16384> tampon{};
  bool hors_delai = false;

  // Read both pipes at once: a child that fills its error pipe while we wait on
  // its output would otherwise block forever.
  while (sortie.fds[0] >= 0 || erreur.fds[0] >= 0) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
    if (reste.count() <= 0) {
      hors_delai = true;
      break;
    }
    std::array<pollfd, 2> attente{{{sortie.fds[0], POLLIN, 0}, {erreur.fds[0], POLLIN, 0}}};
    const int pret = ::poll(attente.data(), attente.size(), static_cast<int>(reste.count()));
    if (pret < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (attente[i].fd < 0 || attente[i].revents == 0) continue;
      const ssize_t lu = ::read(attente[i].fd, tampon.data(), tampon.size());
      if (lu > 0) {
        (i == 0 ? brut_sortie : brut_erreur).append(tampon.data(), static_cast<std::size_t>(lu));
      } else if (lu == 0 || (errno != EINTR && errno != EAGAIN)) {
        (i == 0 ? sortie : erreur).fermer(0);
      }
    }
  }

  int etat = 0;
  if (!hors_delai) {
    // Both pipes are closed; the child may still be finishing.
    while (true) {
      const pid_t fini = ::waitpid(pid, &etat, WNOHANG);
      if (fini == pid) break;
      if (fini < 0 && errno != EINTR) return std::nullopt;
      if (Horloge::now() >= limite) {
        hors_delai = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (hors_delai) {
    decompte.au_moins = delai;
    tuer_groupe(pid);
    while (::waitpid(pid, &etat, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }
  return ResultatCommande{statut_de(etat), utf8_propre(brut_sortie), utf8_propre(brut_erreur)};
}

}  // namespace sorvane::moteur
