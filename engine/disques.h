// The physical drives behind the root file system and what their self-test (SMART)
// says of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane::moteur {

// The whole drives under a mounted source such as /dev/sda2, /dev/nvme0n1p3,
// /dev/mapper/vg-root (LVM, LUKS) or /dev/md0, found through sysfs: a partition
// leads to its disk, a device-mapper or md device to the devices below it. Virtual
// devices with nothing below (loop, zram) are no drives. Empty when none is found.
std::vector<std::string> disques_physiques(std::string_view source);

struct SanteDisques {
  std::string etat = "non_evalue";  // "ok", "degrade" or "non_evalue"
  // Who gave the verdict: "udisks2" or "smartctl"; empty without one.
  std::string source;
  // Without a verdict, why, in the run's language: the check line's text.
  std::string raison;
};

// "ok" when every drive under / gave a passed verdict, "degrade" when one reports a
// failing state, "non_evalue" otherwise. The system's disk service (udisks2, which
// any account may ask) is asked first, smartctl (which needs the administrator's
// rights to open a drive) for what it cannot tell.
SanteDisques verifier_sante_disques();

}  // namespace sorvane::moteur
