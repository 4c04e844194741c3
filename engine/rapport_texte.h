// The readable text report written next to the report document.
#pragma once

#include <string>

#include "constats.h"
#include "sondes.h"

namespace sorvane::moteur {

// Lines joined by "\n", none after the last; `maintenant` dates the header and
// `langue` picks its tagline, the only text of the report in the run's language.
std::string texte_rapport(const Document& donnees, Instant maintenant, Langue langue);

}  // namespace sorvane::moteur
