#!/usr/bin/env python3
"""Block devices as sysfs lays them out, for fixture roots; findmnt and smartctl for PATH.

The trees follow the kernel's layout (checked on a real loop device with partitions):

    /sys/devices/<bus path>/block/<disk>/            dev, size, removable, queue/rotational
    /sys/devices/<bus path>/block/<disk>/<part>/     dev, size, start, partition (its number)
    /sys/class/block/<name> -> ../../devices/...     every disk and partition
    /sys/block/<disk>       -> ../devices/...        disks only
    /sys/dev/block/<maj:min> -> ../../devices/...
    /sys/devices/virtual/block/dm-N/dm/name, dm/uuid, slaves/<below> -> ../../<below's path>
    /sys/devices/virtual/block/mdN/md/level, slaves/<below>

Links are relative, so they resolve inside the fixture root. Each scenario of
SCENARIOS builds one machine and returns what findmnt prints for / and the whole
disks under it (an mmcblk disk has no SMART: no verdict to ask for).

    source, disques = SCENARIOS["lvm_luks_nvme"](racine)
    findmnt_factice(outils, source)
    smartctl_factice(outils, {"/dev/nvme0n1": reponse_smartctl(True)})
"""

import json
import os
import shutil

PCI_SATA = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0"
PCI_SATA2 = "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0"
# Debian's kernels have NVMe multipath on: the namespace hangs under the subsystem.
NVME = "virtual/nvme-subsystem/nvme-subsys0"
MMC = "platform/fe320000.mmc/mmc_host/mmc0/mmc0:0001"


def _ecrire(chemin, texte):
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "w") as f:
        f.write(texte)


def _lien(racine, lien, cible):
    """A relative link from racine/lien to racine/cible, as sysfs has them."""
    lien, cible = os.path.join(racine, lien.lstrip("/")), os.path.join(racine, cible.lstrip("/"))
    os.makedirs(os.path.dirname(lien), exist_ok=True)
    if os.path.lexists(lien):
        os.remove(lien)
    os.symlink(os.path.relpath(cible, os.path.dirname(lien)), lien)


def _attributs(dossier, majeur, mineur, secteurs, devtype, nom, extra=None):
    _ecrire(os.path.join(dossier, "dev"), f"{majeur}:{mineur}\n")
    _ecrire(os.path.join(dossier, "size"), f"{secteurs}\n")
    _ecrire(os.path.join(dossier, "ro"), "0\n")
    _ecrire(os.path.join(dossier, "uevent"),
            f"MAJOR={majeur}\nMINOR={mineur}\nDEVNAME={nom}\nDEVTYPE={devtype}\n" + (extra or ""))
    os.makedirs(os.path.join(dossier, "holders"), exist_ok=True)


def disque(racine, nom, bus, majeur, mineur, secteurs=1000215216, rotatif=False, amovible=False):
    """A whole disk; its path is /sys/devices/<bus>/block/<nom>."""
    chemin = f"/sys/devices/{bus}/block/{nom}"
    d = os.path.join(racine, chemin.lstrip("/"))
    _attributs(d, majeur, mineur, secteurs, "disk", nom)
    _ecrire(os.path.join(d, "removable"), "1\n" if amovible else "0\n")
    _ecrire(os.path.join(d, "queue", "rotational"), "1\n" if rotatif else "0\n")
    os.makedirs(os.path.join(d, "slaves"), exist_ok=True)
    _lien(racine, f"/sys/class/block/{nom}", chemin)
    _lien(racine, f"/sys/block/{nom}", chemin)
    _lien(racine, f"/sys/dev/block/{majeur}:{mineur}", chemin)
    _ecrire(os.path.join(racine, "dev", nom), "")
    return chemin


def partition(racine, chemin_disque, numero, majeur, mineur, debut=2048, secteurs=1048576):
    """Partition `numero` of the disk: nvme0n1p2, mmcblk0p2, md0p1, but sda2."""
    disque_nom = os.path.basename(chemin_disque)
    nom = f"{disque_nom}p{numero}" if disque_nom[-1].isdigit() else f"{disque_nom}{numero}"
    chemin = f"{chemin_disque}/{nom}"
    d = os.path.join(racine, chemin.lstrip("/"))
    _attributs(d, majeur, mineur, secteurs, "partition", nom, f"PARTN={numero}\n")
    _ecrire(os.path.join(d, "partition"), f"{numero}\n")
    _ecrire(os.path.join(d, "start"), f"{debut}\n")
    _lien(racine, f"/sys/class/block/{nom}", chemin)
    _lien(racine, f"/sys/dev/block/{majeur}:{mineur}", chemin)
    _ecrire(os.path.join(racine, "dev", nom), "")
    return chemin


def _virtuel(racine, nom, majeur, mineur, dessous):
    chemin = f"/sys/devices/virtual/block/{nom}"
    d = os.path.join(racine, chemin.lstrip("/"))
    _attributs(d, majeur, mineur, 1000000000, "disk", nom)
    _ecrire(os.path.join(d, "removable"), "0\n")
    _ecrire(os.path.join(d, "queue", "rotational"), "0\n")
    os.makedirs(os.path.join(d, "slaves"), exist_ok=True)
    for bas in dessous:
        _lien(racine, f"{chemin}/slaves/{os.path.basename(bas)}", bas)
        _lien(racine, f"{bas}/holders/{nom}", chemin)
    _lien(racine, f"/sys/class/block/{nom}", chemin)
    _lien(racine, f"/sys/block/{nom}", chemin)
    _lien(racine, f"/sys/dev/block/{majeur}:{mineur}", chemin)
    _ecrire(os.path.join(racine, "dev", nom), "")
    return chemin


def mappage(racine, numero, nom_dm, uuid, dessous):
    """dm-N over the given devices; /dev/mapper/<nom_dm> points at it, as udev makes it."""
    chemin = _virtuel(racine, f"dm-{numero}", 254, numero, dessous)
    d = os.path.join(racine, chemin.lstrip("/"), "dm")
    _ecrire(os.path.join(d, "name"), nom_dm + "\n")
    _ecrire(os.path.join(d, "uuid"), uuid + "\n")
    _ecrire(os.path.join(d, "suspended"), "0\n")
    lien = os.path.join(racine, "dev", "mapper", nom_dm)
    os.makedirs(os.path.dirname(lien), exist_ok=True)
    os.symlink(f"../dm-{numero}", lien)
    return chemin


def raid(racine, numero, niveau, dessous):
    chemin = _virtuel(racine, f"md{numero}", 9, numero, dessous)
    d = os.path.join(racine, chemin.lstrip("/"), "md")
    _ecrire(os.path.join(d, "level"), niveau + "\n")
    _ecrire(os.path.join(d, "raid_disks"), f"{len(dessous)}\n")
    _ecrire(os.path.join(d, "array_state"), "clean\n")
    return chemin


# ---------------------------------------------------------------- machines

def sata(racine):
    """A laptop with one SATA SSD, / on its second partition."""
    d = disque(racine, "sda", PCI_SATA, 8, 0)
    partition(racine, d, 1, 8, 1)
    partition(racine, d, 2, 8, 2, debut=1050624)
    return "/dev/sda2", ["/dev/sda"]


def nvme(racine):
    d = disque(racine, "nvme0n1", NVME, 259, 0)
    partition(racine, d, 1, 259, 1)
    partition(racine, d, 2, 259, 2, debut=1050624)
    return "/dev/nvme0n1p2", ["/dev/nvme0n1"]


def lvm_luks_nvme(racine):
    """Debian's guided "encrypted LVM": LUKS on nvme0n1p3, LVM inside."""
    d = disque(racine, "nvme0n1", NVME, 259, 0)
    partition(racine, d, 1, 259, 1)
    partition(racine, d, 2, 259, 2, debut=1050624)
    p3 = partition(racine, d, 3, 259, 3, debut=2050048)
    luks = mappage(racine, 0, "nvme0n1p3_crypt",
                   "CRYPT-LUKS2-8d1c5e0a3b2f4e6d9a7c1b3e5f7a9c2d-nvme0n1p3_crypt", [p3])
    mappage(racine, 1, "debian--vg-root",
            "LVM-Xq3hN2mVb8cK1pL5rT7wY9zA4dF6gH0jkL2mN4pQ6rS8tU0vW2xY4zA6bC8dE0fG", [luks])
    mappage(racine, 2, "debian--vg-swap_1",
            "LVM-Xq3hN2mVb8cK1pL5rT7wY9zA4dF6gH0jM3nP5qR7sT9uV1wX3yZ5aB7cD9eF1gH3", [luks])
    return "/dev/mapper/debian--vg-root", ["/dev/nvme0n1"]


def raid1(racine):
    """md RAID1 of two SATA disks, / on the array."""
    a = disque(racine, "sda", PCI_SATA, 8, 0, rotatif=True)
    b = disque(racine, "sdb", PCI_SATA2, 8, 16, rotatif=True)
    pa = partition(racine, a, 1, 8, 1)
    pb = partition(racine, b, 1, 8, 17)
    raid(racine, 0, "raid1", [pa, pb])
    return "/dev/md0", ["/dev/sda", "/dev/sdb"]


def emmc(racine):
    """An eMMC (no SMART at all): boot areas beside the user area."""
    d = disque(racine, "mmcblk0", MMC, 179, 0, secteurs=61071360)
    _ecrire(os.path.join(racine, f"sys/devices/{MMC}/type"), "MMC\n")
    _ecrire(os.path.join(racine, f"sys/devices/{MMC}/name"), "DG4032\n")
    _lien(racine, f"/sys/devices/{MMC}/block/mmcblk0/device", f"/sys/devices/{MMC}")
    disque(racine, "mmcblk0boot0", MMC, 179, 256, secteurs=8192)
    disque(racine, "mmcblk0boot1", MMC, 179, 512, secteurs=8192)
    partition(racine, d, 1, 179, 1)
    partition(racine, d, 2, 179, 2, debut=1050624)
    return "/dev/mmcblk0p2", ["/dev/mmcblk0"]


SCENARIOS = {"sata": sata, "nvme": nvme, "lvm_luks_nvme": lvm_luks_nvme, "raid1": raid1, "emmc": emmc}


def disques_physiques(racine, source):
    """Reference walk from findmnt's SOURCE to the whole disks, the way the tree allows:
    /dev/mapper/X -> dm-N; a partition -> its parent folder; dm and md -> their slaves."""
    nom = os.path.basename(os.path.realpath(os.path.join(racine, source.lstrip("/")))
                           if source.startswith("/dev/mapper/") else source)
    trouves, a_voir = [], [nom]
    while a_voir:
        n = a_voir.pop(0)
        classe = os.path.join(racine, "sys/class/block", n)
        reel = os.path.realpath(classe)
        if os.path.exists(os.path.join(reel, "partition")):
            a_voir.append(os.path.basename(os.path.dirname(reel)))
            continue
        esclaves = os.path.join(reel, "slaves")
        dessous = sorted(os.listdir(esclaves)) if os.path.isdir(esclaves) else []
        if dessous:
            a_voir.extend(dessous)
        elif "/virtual/block/" not in reel or "/nvme-subsystem/" in reel:
            trouves.append("/dev/" + n)
    return sorted(set(trouves))


# ---------------------------------------------------------------- commands

def findmnt_factice(outils, source):
    """findmnt as the engine asks it: `findmnt -n -o SOURCE /`."""
    chemin = os.path.join(outils, "findmnt")
    os.makedirs(outils, exist_ok=True)
    with open(chemin, "w") as f:
        f.write(f"#!/bin/sh\nif [ \"$*\" = \"-n -o SOURCE /\" ]; then printf '%s\\n' '{source}'; exit 0; fi\n"
                "echo \"findmnt factice : $*\" >&2\nexit 1\n")
    os.chmod(chemin, 0o755)
    return chemin


def reponse_smartctl(sain, appareil="/dev/sda"):
    """What smartctl 7.3 prints for -H -j on a drive that answers (not obtainable on
    this machine, whose disk has no SMART): smart_status.passed and bit 3 when failing."""
    doc = {"json_format_version": [1, 0],
           "smartctl": {"version": [7, 3], "svn_revision": "5338", "argv": ["smartctl", "-H", "-j", appareil],
                        "exit_status": 0 if sain else 8},
           "device": {"name": appareil, "info_name": appareil, "type": "sat", "protocol": "ATA"},
           "smart_status": {"passed": sain}}
    return json.dumps(doc, indent=2) + "\n", 0 if sain else 8


def reponse_refusee(appareil="/dev/sda"):
    """smartctl 7.3 run by a user who may not open the disk (captured here as nobody)."""
    doc = {"json_format_version": [1, 0],
           "smartctl": {"version": [7, 3], "svn_revision": "5338", "argv": ["smartctl", "-H", "-j", appareil],
                        "messages": [{"string": f"Smartctl open device: {appareil} [SAT] failed: Permission denied",
                                      "severity": "error"}],
                        "exit_status": 2}}
    return json.dumps(doc, indent=2) + "\n", 2


def smartctl_factice(outils, reponses=None):
    """smartctl for PATH: canned answers for the listed devices, the real smartctl for
    any other (which then really fails to open it: "No such device", exit 2)."""
    reel = shutil.which("smartctl", path="/usr/sbin:/sbin:/usr/bin:/bin")
    lignes = ["#!/bin/sh"]
    for appareil, (texte, statut) in (reponses or {}).items():
        cite = "'" + texte.replace("'", "'\\''") + "'"
        # builtins only: the test's PATH may hold nothing else
        lignes.append(f"if [ \"$*\" = \"-H -j {appareil}\" ]; then printf '%s' {cite}; exit {statut}; fi")
    lignes.append(f"exec {reel} \"$@\"" if reel else "echo 'smartctl absent' >&2; exit 127")
    chemin = os.path.join(outils, "smartctl")
    os.makedirs(outils, exist_ok=True)
    with open(chemin, "w") as f:
        f.write("\n".join(lignes) + "\n")
    os.chmod(chemin, 0o755)
    return chemin


def _auto_controle():
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        for nom, construire in SCENARIOS.items():
            racine = os.path.join(d, nom)
            source, attendus = construire(racine)
            obtenus = disques_physiques(racine, source)
            assert obtenus == attendus, (nom, obtenus, attendus)
            print(f"{nom} : {source} -> {' '.join(obtenus)}")
        racine = os.path.join(d, "lvm_luks_nvme")
        assert open(os.path.join(racine, "sys/block/dm-1/dm/name")).read() == "debian--vg-root\n"
        assert os.path.realpath(os.path.join(racine, "sys/class/block/dm-0/slaves/nvme0n1p3")) == \
            os.path.join(racine, f"sys/devices/{NVME}/block/nvme0n1/nvme0n1p3")
        outils = os.path.join(d, "outils")
        smartctl_factice(outils, {"/dev/sda": reponse_smartctl(False)})
        env = {"PATH": outils, "LC_ALL": "C"}
        r = subprocess.run(["smartctl", "-H", "-j", "/dev/sda"], env=env, capture_output=True)
        assert r.returncode == 8 and json.loads(r.stdout)["smart_status"] == {"passed": False}
        if shutil.which("smartctl", path="/usr/sbin:/sbin:/usr/bin:/bin"):
            r = subprocess.run(["smartctl", "-H", "-j", "/dev/nvme7n1"], env=env, capture_output=True)
            doc = json.loads(r.stdout)
            assert r.returncode == 2 and "smart_status" not in doc, r.stdout
            print("smartctl reel :", doc["smartctl"]["messages"][0]["string"])
    print("disques : ok")
    return 0


if __name__ == "__main__":
    raise SystemExit(_auto_controle())
