#pragma once

// Running a step of a test in a child process under an alarm and a memory cap:
// a read that waits on a fifo or drains a device then fails its test, instead
// of hanging the suite or exhausting the machine.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace sorvane {

#if defined(__SANITIZE_ADDRESS__)
#define SORVANE_ESSAI_SANS_PLAFOND 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVANE_ESSAI_SANS_PLAFOND 1
#endif
#endif

// The process's address space now, in bytes (0 when unknown).
inline unsigned long long espace_adresses() {
  std::ifstream status("/proc/self/status");
  std::string ligne;
  while (std::getline(status, ligne))
    if (ligne.rfind("VmSize:", 0) == 0) return std::stoull(ligne.substr(7)) * 1024;
  return 0;
}

// True when `etape` ran to its end in a child, within `secondes` and with
// `memoire` bytes more than the test already holds, and returned true. What
// the child changed on disk is there for the test to check afterwards.
inline bool dans_un_enfant(const std::function<bool()>& etape, unsigned secondes = 10,
                           unsigned long long memoire = 512ull << 20) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::alarm(secondes);
#ifndef SORVANE_ESSAI_SANS_PLAFOND
    // The sanitizers reserve terabytes of address space up front: no cap then.
    const rlim_t plafond = static_cast<rlim_t>(espace_adresses() + memoire);
    const rlimit limite{plafond, plafond};
    ::setrlimit(RLIMIT_AS, &limite);
#else
    static_cast<void>(memoire);
#endif
    bool reussi = false;
    try {
      reussi = etape();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "exception : %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "exception inconnue\n");
    }
    std::fflush(nullptr);
    ::_exit(reussi ? 0 : 1);
  }
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(statut)) std::fprintf(stderr, "l'enfant est mort du signal %d\n", WTERMSIG(statut));
  return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

}  // namespace sorvane
