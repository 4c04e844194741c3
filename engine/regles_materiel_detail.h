// Inside rules R8 and R11; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commande.h"
#include "regles_materiel.h"

namespace sorvane::moteur::detail {

// Whether a desktop entry switches itself off.
bool _lire_desktop_hidden(const std::string& chemin);

// Altered files in what the package manager's verification printed.
int _compter_alteres(const std::string& gestionnaire, const ResultatCommande& resultat);

}  // namespace sorvane::moteur::detail
