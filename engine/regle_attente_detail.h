// Inside rule R12; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "regle_attente.h"

namespace sorvane::moteur::detail {

// The "some" and "full" lines of a pressure file; nothing without a readable
// "some" line.
std::optional<CompteursPression> _lire_compteurs_pression(std::string_view texte);
// usage_usec of a cgroup's cpu.stat.
std::optional<long long> _usage_processeur(std::string_view cpu_stat);
// Bytes read and written over every device of a cgroup's io.stat.
std::optional<long long> _octets_io_stat(std::string_view io_stat);

// The application a unit stands for: the desktop application id of an
// "app-…" scope or service ("app-gnome-firefox\x2desr-4567.scope" gives
// "firefox-esr"), the unit's own name for another service.
std::string _application_de_unite(std::string_view unite);
// The name a person knows the application by: its menu entry's Name in the
// run's language (entree_du_menu), else the id itself.
std::string _nom_pour_personne(const std::string& application);

}  // namespace sorvane::moteur::detail
