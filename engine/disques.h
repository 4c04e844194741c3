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

// "ok" when every drive under / gave a passed verdict, "degrade" when one reports a
// failing state, "non_evalue" otherwise: smartctl or findmnt missing, no drive found,
// a drive that cannot be asked (eMMC and SD cards have no SMART) or that gave no
// verdict (commonly for want of superuser rights).
std::string verifier_sante_disques();

}  // namespace sorvane::moteur
