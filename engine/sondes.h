// Readers of machine facts. Each has a fixed fallback: a missing file or tool never
// stops a run. Every system file is read below the root folder, "/" unless
// SORVANE_RACINE names another one (tests run the engine on fixture trees).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/lecture_bornee.h"

namespace sorvane::moteur {

using Instant = std::chrono::system_clock::time_point;

// The root folder without its final "/": empty for "/".
std::string racine();
// A system path such as "/proc/meminfo", below the root folder.
std::string chemin_systeme(std::string_view absolu);

// More than any file of the system holds: the cpuinfo of a large server, the
// command line of a process.
inline constexpr std::size_t TAILLE_MAX_SYSTEME = std::size_t{16} << 20;

// Whole file, UTF-8 with invalid bytes replaced, trimmed. Nothing on any error,
// nor for anything but a regular file (a fifo or a device in its place is never
// waited on nor drained), nor past `taille_max` bytes.
std::optional<std::string> lire_fichier(const std::string& chemin,
                                        std::size_t taille_max = TAILLE_MAX_SYSTEME);
// The same for a system path below the root folder; an empty file gives nothing.
std::optional<std::string> lire_systeme(std::string_view absolu);
// Raw bytes, for /proc/<pid>/cmdline; the same bounds.
std::optional<std::string> lire_octets(const std::string& chemin,
                                       std::size_t taille_max = TAILLE_MAX_SYSTEME);
// Entry names of a folder; empty when it cannot be listed.
std::vector<std::string> lister_dossier(const std::string& dossier);
bool est_dossier(const std::string& chemin);

std::string dossier_personnel();
// Where a report goes when run by hand: the desktop folder of user-dirs.dirs
// (~/Bureau in a French session), ~/Desktop when it names none.
std::string dossier_bureau();
std::string nom_hote();
// A host name fit for a file name: one component however it was set (the
// kernel takes any bytes), without "/", "..", control characters nor the
// characters other systems refuse, at most NOM_FICHIER_HOTE_MAX bytes.
inline constexpr std::size_t NOM_FICHIER_HOTE_MAX = 64;
std::string nom_hote_pour_fichier(std::string_view nom);

std::optional<std::string> gestionnaire_paquets();
int nb_coeurs();
double ram_totale_go();
// The computer's own batteries, their folders in name order: present, and not
// the battery of a device such as a mouse.
std::vector<std::string> batteries_ordinateur();
bool est_portable();  // at least one such battery
double uptime_secondes();
Instant date_boot(Instant maintenant);
std::pair<std::string, std::string> lire_nom_modele();
std::string lire_processeur();
std::string lire_nom_systeme();
std::optional<double> age_machine_ans(Instant maintenant);
bool est_admin();

// Local time forms used by the report.
std::string date_iso(Instant instant);          // 2025-12-14T08:03:12[.345678]
std::string date_analyse(Instant instant);      // Sunday 14 December 2025 09:31:07
std::string horodatage_fichier(Instant instant);  // 2025-12-14_0931
std::string date_texte(Instant instant);        // 14/12/2025 a 09:31
std::string date_jour(Instant instant);         // 14/12/2025

}  // namespace sorvane::moteur
