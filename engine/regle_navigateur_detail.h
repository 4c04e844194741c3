// Inside rule R10; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "regle_navigateur.h"

namespace sorvane::moteur::detail {

// What a process of /proc/<pid> runs and holds.
std::optional<std::string> _cmdline_basename(const std::string& pid_dir);
bool _cmdline_contient(const std::string& pid_dir, std::string_view motif);
long long _vmrss_ko(const std::string& pid_dir);

// Memory-saving state ("actif", "inactif", "inconnu") from the text of a settings
// file, then from the newest settings file of a profile folder.
std::string _eco_chromium_texte(std::string_view preferences);
std::string _eco_firefox_texte(std::string_view prefs);
std::string _economie_memoire_chromium(const std::string& dossier_profil);
std::string _economie_memoire_firefox(const std::string& dossier_profils);

// The share of the memory in words: "a third", "half"...
std::string _proportion(long long pct);

}  // namespace sorvane::moteur::detail
