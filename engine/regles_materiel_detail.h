// Inside rule R11; for its own unit and the tests only.
#pragma once

#include <string>

#include "commande.h"
#include "regles_materiel.h"

namespace sorvane::moteur::detail {

// Altered and unreadable files in what a checker printed: `outil` is the program's
// name ("debsums", "dpkg", "rpm", "pacman"); any other counts its lines.
DecomptePaquets _compter_alteres(const std::string& outil, const ResultatCommande& resultat);

}  // namespace sorvane::moteur::detail
