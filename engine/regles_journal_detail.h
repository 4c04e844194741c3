// Inside rules R3 and R4; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string>

#include "regles_journal.h"

namespace sorvane::moteur::detail {

// The running kernel's modules folder is gone while another kernel's is there: its
// package was updated, and Arch removes the old modules at once.
bool _modules_du_noyau_absents();

// The cpufreq policy whose speed is capped the most (lowest scaling_max_freq against
// cpuinfo_max_freq); nothing when no policy gives both as whole numbers.
std::optional<Frequence> _plafond_le_plus_bas(const std::string& dossier_cpufreq);

}  // namespace sorvane::moteur::detail
