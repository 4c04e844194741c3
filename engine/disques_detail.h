// Inside the drive-health check; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disques.h"

namespace sorvane::moteur::detail {

// What findmnt names as the source of /, without the btrfs subvolume ("[/@]").
std::optional<std::string> _source_racine();

// "ok", "degrade" or "non_evalue" from smartctl's JSON: only `smart_status.passed`
// is a verdict.
std::string _etat_smart(std::string_view json);

}  // namespace sorvane::moteur::detail
