// Inside rule R11; for its own unit and the tests only.
#pragma once

#include <string>

#include "commande.h"
#include "regles_materiel.h"

namespace sorvane::moteur::detail {

// Altered files in what the package manager's verification printed.
int _compter_alteres(const std::string& gestionnaire, const ResultatCommande& resultat);

}  // namespace sorvane::moteur::detail
