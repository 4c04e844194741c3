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

// What udisks2 publishes of an ATA drive (org.freedesktop.UDisks2.Drive.Ata).
struct SmartUdisks {
  bool supporte = false;    // SmartSupported
  bool active = false;      // SmartEnabled
  unsigned long long mise_a_jour = 0;  // SmartUpdated: 0 until the drive was read
  bool defaillant = false;  // SmartFailing: the drive's own assessment
  std::string autotest;     // SmartSelftestStatus of the last self-test
};

// "ok", "degrade" or "non_evalue" from udisks2's view of the drive.
std::string _etat_udisks(const SmartUdisks& smart);

// The object path udisks2 gives the block device `nom` (sda, nvme0n1).
std::string _chemin_bloc_udisks(std::string_view nom);

}  // namespace sorvane::moteur::detail
