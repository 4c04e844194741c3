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
#include <memory>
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

bool programme_trouve(std::string_view nom) { return programme_rapport(nom).has_value(); }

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

std::optional<std::string> programme_rapport(std::string_view nom) {
  if (nom.empty() || nom.find('/') != std::string_view::npos) return std::nullopt;
  if (dossiers_programmes_essais != nullptr) {
    for (const auto& dossier : dossiers_programmes_essais()) {
      const std::string chemin = dossier + '/' + std::string(nom);
      if (est_executable(chemin)) return chemin;
    }
    return std::nullopt;
  }
  if (auto systeme = programme_systeme(nom)) return systeme;
  if (::geteuid() == 0) return std::nullopt;
  return trouver_programme(nom);
}

namespace {

// One started command: its pipes, what it printed so far.
struct Enfant {
  pid_t pid = -1;
  Tube sortie;
  Tube erreur;
  std::string brut_sortie;
  std::string brut_erreur;
  std::size_t indice = 0;
  bool ouvert() const { return sortie.fds[0] >= 0 || erreur.fds[0] >= 0; }
};

std::optional<std::string> programme_de(const std::vector<std::string>& commande) {
  if (commande.empty()) return std::nullopt;
  auto programme = commence_par(commande.front(), "/") ? std::optional<std::string>(commande.front())
                                                      : programme_rapport(commande.front());
  if (!programme || !est_executable(*programme)) return std::nullopt;
  return programme;
}

// Its own process group, stdin from /dev/null, both outputs to pipes, the C locale.
bool lancer_enfant(const std::string& programme, const std::vector<std::string>& commande,
            const std::vector<std::string>& env, Enfant& enfant) {
  if (::pipe2(enfant.sortie.fds, O_CLOEXEC) != 0 || ::pipe2(enfant.erreur.fds, O_CLOEXEC) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributs;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributs);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, enfant.sortie.fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, enfant.erreur.fds[1], STDERR_FILENO);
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
  std::vector<char*> variables;
  variables.reserve(env.size() + 1);
  for (const auto& variable : env) variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);

  const int echec = ::posix_spawn(&enfant.pid, programme.c_str(), &actions, &attributs,
                                  arguments.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  enfant.sortie.fermer(1);
  enfant.erreur.fermer(1);
  if (echec != 0) enfant.pid = -1;
  return echec == 0;
}

// Reads what is ready on the pipes of every child, waiting at most until `limite`.
// Both pipes of each are read at once: a child that fills its error pipe while we
// wait on its output would otherwise block forever.
void lire_sorties_pretes(std::vector<Enfant*>& enfants, Horloge::time_point limite) {
  std::vector<pollfd> attente;
  std::vector<std::pair<Enfant*, int>> qui;
  for (Enfant* e : enfants)
    for (int i = 0; i < 2; ++i) {
      Tube& t = i == 0 ? e->sortie : e->erreur;
      if (t.fds[0] < 0) continue;
      attente.push_back({t.fds[0], POLLIN, 0});
      qui.emplace_back(e, i);
    }
  const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
  // Children whose pipes are all closed are only waited for: a short nap.
  const long long delai = attente.empty() ? std::min<long long>(reste.count(), 2) : reste.count();
  if (delai <= 0) return;
  const int pret = ::poll(attente.data(), attente.size(), static_cast<int>(delai));
  if (pret <= 0) return;
  std::array<char, 16384> tampon{};
  for (std::size_t k = 0; k < attente.size(); ++k) {
    if (attente[k].revents == 0) continue;
    auto [e, i] = qui[k];
    const ssize_t lu = ::read(attente[k].fd, tampon.data(), tampon.size());
    if (lu > 0)
      (i == 0 ? e->brut_sortie : e->brut_erreur).append(tampon.data(), static_cast<std::size_t>(lu));
    else if (lu == 0 || (errno != EINTR && errno != EAGAIN))
      (i == 0 ? e->sortie : e->erreur).fermer(0);
  }
}

void tuer_et_recolter(pid_t pid) {
  int etat = 0;
  tuer_groupe(pid);
  while (::waitpid(pid, &etat, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::size_t executer_en_parallele(const std::vector<std::vector<std::string>>& commandes,
                                  std::size_t simultanes, double timeout,
                                  const std::function<void(std::size_t, ResultatCommande&&)>& fin) {
  const double restant = budget_commandes_restant();
  if (commandes.empty() || restant <= 0 || timeout <= 0) return 0;
  const double delai = std::min(timeout, restant);
  simultanes = std::max<std::size_t>(simultanes, 1);
  const std::vector<std::string> env = environnement_c();
  const auto debut = Horloge::now();
  // Whatever way the commands end, their time comes off the budget; cut at the
  // limit, the whole of it (as for one command).
  struct Decompte {
    Horloge::time_point debut;
    double au_moins = 0;
    ~Decompte() {
      budget() -= std::max(std::chrono::duration<double>(Horloge::now() - debut).count(), au_moins);
    }
  } decompte{debut};
  const auto limite = debut + std::chrono::duration_cast<Horloge::duration>(
                                  std::chrono::duration<double>(delai));

  std::vector<std::unique_ptr<Enfant>> en_cours;
  std::size_t suivante = 0;
  std::size_t finies = 0;
  while (suivante < commandes.size() || !en_cours.empty()) {
    while (en_cours.size() < simultanes && suivante < commandes.size()) {
      const std::size_t i = suivante++;
      const auto programme = programme_de(commandes[i]);
      if (!programme) continue;
      auto enfant = std::make_unique<Enfant>();
      enfant->indice = i;
      if (lancer_enfant(*programme, commandes[i], env, *enfant)) en_cours.push_back(std::move(enfant));
    }
    if (Horloge::now() >= limite) {
      decompte.au_moins = delai;
      for (auto& e : en_cours) tuer_et_recolter(e->pid);
      return finies;
    }
    std::vector<Enfant*> ouverts;
    for (auto& e : en_cours) ouverts.push_back(e.get());
    lire_sorties_pretes(ouverts, limite);
    for (auto it = en_cours.begin(); it != en_cours.end();) {
      Enfant& e = **it;
      int etat = 0;
      if (e.ouvert()) {
        ++it;
        continue;
      }
      const pid_t fini = ::waitpid(e.pid, &etat, WNOHANG);
      if (fini < 0 && errno != EINTR) {
        it = en_cours.erase(it);  // no status to give: not a result
        continue;
      }
      if (fini != e.pid) {
        ++it;
        continue;
      }
      ++finies;
      fin(e.indice, ResultatCommande{statut_de(etat), utf8_propre(e.brut_sortie),
                                     utf8_propre(e.brut_erreur)});
      it = en_cours.erase(it);
    }
  }
  return finies;
}

std::optional<ResultatCommande> executer_commande(const std::vector<std::string>& commande,
                                                  double timeout) {
  if (!programme_de(commande) || budget_commandes_restant() <= 0) return std::nullopt;
  std::optional<ResultatCommande> resultat;
  executer_en_parallele({commande}, 1, timeout,
                        [&](std::size_t, ResultatCommande&& r) { resultat = std::move(r); });
  return resultat;
}

}  // namespace sorvane::moteur
