// Inside rules R6, R8 and R11; for their own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "regles_materiel.h"

namespace sorvane::moteur::detail {

// The drive of a partition device: /dev/nvme0n1p2 -> /dev/nvme0n1.
std::string _appareil_racine(std::string_view source);
std::optional<std::string> _disque_racine();
// "ok", "degrade" or "non_evalue" from smartctl's JSON.
std::string _etat_smart(std::string_view json);
std::string _verifier_smart();

// Altered files in the output of the package manager's verification.
int _compter_alteres(const std::string& gestionnaire, std::string_view sortie);

}  // namespace sorvane::moteur::detail
