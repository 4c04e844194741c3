#pragma once

// Where the Linux backends find the system's files: below the folder that
// SORVANE_RACINE names when it is set (tests run on fixture trees, as the
// engine does), else below "/". The engine and the application read the same
// variable, so that both see one machine.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace sorvane {

// Empty for "/"; never ends with "/".
inline std::string racine_systeme() {
  const char* valeur = std::getenv("SORVANE_RACINE");
  std::string racine = valeur == nullptr ? std::string() : std::string(valeur);
  while (!racine.empty() && racine.back() == '/') racine.pop_back();
  return racine;
}

// The user's home as the engine takes it: HOME, else the account's.
inline std::string dossier_personnel() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* compte = ::getpwuid(::geteuid()); compte != nullptr && compte->pw_dir != nullptr)
    return compte->pw_dir;
  return "/";
}

}  // namespace sorvane
