// Inside rule R10; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regle_navigateur.h"

namespace sorvane::moteur::detail {

// What a process of /proc/<pid> runs and holds.
// The program's path from the exe link, else from the command line.
// With `lien`, the exe link's target as a snapshot read it, instead of reading it.
std::optional<std::string> _programme_processus(const std::string& pid_dir,
                                                const std::optional<std::string>* lien = nullptr);
// The key of the browser that program belongs to.
std::optional<std::string> _navigateur_du_programme(std::string_view programme);
bool _cmdline_contient(const std::string& pid_dir, std::string_view motif);
// Whether a browser's process holds web pages, from its command line and, for
// Firefox, its short name; nothing when that cannot be told.
std::optional<bool> _processus_de_pages(std::string_view cle_navigateur, std::string_view cmdline,
                                        std::optional<std::string_view> nom_court);
// The version of a Mozilla application.ini ("153.9.0"), or nothing.
std::optional<std::string> _version_application(std::string_view application_ini);
// Whether Firefox of that version turns memory saving on when the profile says
// nothing; nothing for a version whose default is not known.
std::optional<bool> _defaut_firefox(std::string_view version);
long long _vmrss_ko(const std::string& pid_dir);
std::optional<long long> _pss_ko(std::string_view smaps_rollup);
// Pss where the kernel shows it, VmRSS otherwise; 0 when unknown.
long long _memoire_ko(const std::string& pid_dir);

// Memory-saving state ("actif", "inactif", "inconnu") from the text of a settings
// file, then from the newest settings file of a profile folder, with where it
// comes from.
std::string _eco_chromium_texte(std::string_view preferences);
std::string _eco_firefox_texte(std::string_view prefs);
// From a Chromium-family Local State, parsed as JSON.
std::string _eco_etat_local(std::string_view etat_local);
// Over every profile folder of a browser, the newest file deciding.
EtatEconomie _economie_memoire_chromium(const std::vector<std::string>& dossiers_profil);
// `version`: the running Firefox's, which decides when the profile says nothing.
EtatEconomie _economie_memoire_firefox(const std::vector<std::string>& dossiers_profils,
                                       const std::optional<std::string>& version);

// The share of the memory in words: "a third", "half"...
std::string _proportion(long long pct);

}  // namespace sorvane::moteur::detail
