#!/usr/bin/env python3
"""Power supplies and cpufreq policies as the kernel shows them, for fixture roots.

/sys/class/power_supply/<name>/ holds one file per property the driver declares
(Documentation/ABI/testing/sysfs-class-power):

    type      Battery | Mains | USB | UPS | Wireless
    scope     System | Device | Unknown — only drivers that declare it: the ACPI
              battery does not (no file), a mouse's HID battery says Device
    present   0 for an empty ACPI battery slot (then most other reads fail: ENODEV)
    energy_full, energy_full_design, energy_now   µWh (batteries that count energy)
    charge_full, charge_full_design, charge_now   µAh (those that count charge)
    capacity  percent; status Charging | Discharging | Not charging | Full | Unknown

/sys/devices/system/cpu/cpufreq/policyN/ (kHz), with cpuN/cpufreq -> ../cpufreq/policyN:
    cpuinfo_max_freq, cpuinfo_min_freq   what the hardware can do
    scaling_max_freq, scaling_min_freq   the limits in force (a cap shows here)
    scaling_cur_freq                     now; an idle core sits near cpuinfo_min_freq
    related_cpus, affected_cpus          "0 1 2 3" on a shared policy, "2" per core
"""

import os


def _ecrire(racine, chemin, valeur):
    complet = os.path.join(racine, chemin.lstrip("/"))
    os.makedirs(os.path.dirname(complet), exist_ok=True)
    with open(complet, "w") as f:
        f.write(f"{valeur}\n")


def _alimentation(racine, nom, attributs, appareil):
    """The supply's folder lives under its device; the class holds a link, as in sysfs."""
    dossier = f"/sys/devices/{appareil}/power_supply/{nom}"
    evenement = [f"POWER_SUPPLY_NAME={nom}"]
    for cle, valeur in attributs.items():
        _ecrire(racine, f"{dossier}/{cle}", valeur)
        evenement.append(f"POWER_SUPPLY_{cle.upper()}={valeur}")
    _ecrire(racine, f"{dossier}/uevent", "\n".join(evenement))
    lien = os.path.join(racine, "sys/class/power_supply", nom)
    os.makedirs(os.path.dirname(lien), exist_ok=True)
    os.symlink(os.path.relpath(os.path.join(racine, dossier.lstrip("/")), os.path.dirname(lien)), lien)
    return dossier


def batterie(racine, nom="BAT0", plein=42000000, conception=57000000, capacite=80,
             etat="Discharging", energie=True):
    """An ACPI laptop battery: no scope file, energy or charge figures."""
    prefixe = "energy" if energie else "charge"
    attributs = {"type": "Battery", "present": 1, "status": etat, "capacity": capacite,
                 "capacity_level": "Normal", "technology": "Li-ion", "cycle_count": 0,
                 f"{prefixe}_full": plein, f"{prefixe}_full_design": conception,
                 f"{prefixe}_now": plein * capacite // 100, "manufacturer": "SMP", "model_name": "5B10W13930"}
    return _alimentation(racine, nom, attributs, f"LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:0{nom[-1]}")


def batterie_fantome(racine, nom="BAT0"):
    """An ACPI battery slot with nothing in it, as desktops and some VMs declare."""
    return _alimentation(racine, nom, {"type": "Battery", "present": 0},
                         f"LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:0{nom[-1]}")


def batterie_souris(racine, nom="hidpp_battery_0", capacite=15):
    """A wireless mouse's battery (Logitech HID++): scope Device, no energy figures."""
    return _alimentation(racine, nom, {"type": "Battery", "scope": "Device", "present": 1, "online": 1,
                                       "status": "Discharging", "capacity": capacite,
                                       "model_name": "MX Master 3", "manufacturer": "Logitech"},
                         "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.2/0003:046D:C52B.0003/0003:046D:4082.0004")


def secteur(racine, nom="AC", branche=True):
    return _alimentation(racine, nom, {"type": "Mains", "online": 1 if branche else 0},
                         "LNXSYSTM:00/LNXSYBUS:00/ACPI0003:00")


def politique(racine, numero, cpus, max_materiel=4600000, max_reglage=None, actuelle=None,
              min_materiel=400000, pilote="intel_pstate", gouverneur="powersave"):
    """One cpufreq policy over `cpus`; scaling_max_freq below cpuinfo_max_freq is a cap."""
    d = f"/sys/devices/system/cpu/cpufreq/policy{numero}"
    liste = " ".join(str(c) for c in cpus)
    valeurs = {"cpuinfo_max_freq": max_materiel, "cpuinfo_min_freq": min_materiel,
               "scaling_max_freq": max_reglage or max_materiel, "scaling_min_freq": min_materiel,
               "scaling_cur_freq": actuelle or min_materiel, "related_cpus": liste, "affected_cpus": liste,
               "scaling_driver": pilote, "scaling_governor": gouverneur,
               "scaling_available_governors": "performance powersave",
               "cpuinfo_transition_latency": 0}
    for cle, valeur in valeurs.items():
        _ecrire(racine, f"{d}/{cle}", valeur)
    for c in cpus:
        lien = os.path.join(racine, f"sys/devices/system/cpu/cpu{c}/cpufreq")
        os.makedirs(os.path.dirname(lien), exist_ok=True)
        os.symlink(f"../cpufreq/policy{numero}", lien)
    return d


def processeur_au_repos(racine, coeurs=4):
    """intel_pstate: one policy per core, every core idle at its lowest speed."""
    for c in range(coeurs):
        politique(racine, c, [c])


def processeur_bride(racine, coeurs=4, plafond=1800000):
    """The same processor with its speed capped (a power profile, firmware, thermald)."""
    for c in range(coeurs):
        politique(racine, c, [c], max_reglage=plafond, actuelle=plafond)


def grand_petit(racine):
    """An ARM big.LITTLE board: one policy per cluster."""
    politique(racine, 0, [0, 1, 2, 3], max_materiel=1800000, min_materiel=408000, pilote="cpufreq-dt",
              gouverneur="schedutil")
    politique(racine, 4, [4, 5], max_materiel=2208000, min_materiel=408000, pilote="cpufreq-dt",
              gouverneur="schedutil")


def bridage_thermique(racine, coeurs, paquet=0):
    """Intel's thermal_throttle group of each processor (arch/x86/kernel/cpu/mce/therm_throt.c):
    counts since the start, the package's repeated on each of its processors."""
    for c, compte in enumerate(coeurs):
        d = f"/sys/devices/system/cpu/cpu{c}/thermal_throttle"
        for cle, valeur in {"core_throttle_count": compte, "core_throttle_max_time_ms": 150,
                            "core_throttle_total_time_ms": 40 * compte, "core_power_limit_count": 12,
                            "package_throttle_count": paquet, "package_throttle_max_time_ms": 300,
                            "package_throttle_total_time_ms": 90 * paquet,
                            "package_power_limit_count": 12}.items():
            _ecrire(racine, f"{d}/{cle}", valeur)
        _ecrire(racine, f"/sys/devices/system/cpu/cpu{c}/topology/physical_package_id", 0)
    _ecrire(racine, "/sys/devices/system/cpu/online", f"0-{len(coeurs) - 1}")


def _auto_controle():
    import tempfile
    with tempfile.TemporaryDirectory() as r:
        batterie(r, "BAT0")
        batterie(r, "BAT1", plein=20000000, conception=23000000, energie=False)
        batterie_souris(r)
        secteur(r)
        classe = os.path.join(r, "sys/class/power_supply")
        assert sorted(os.listdir(classe)) == ["AC", "BAT0", "BAT1", "hidpp_battery_0"]
        assert not os.path.exists(os.path.join(classe, "BAT0", "scope"))
        assert open(os.path.join(classe, "hidpp_battery_0", "scope")).read() == "Device\n"
        assert open(os.path.join(classe, "BAT1", "charge_full_design")).read() == "23000000\n"
    with tempfile.TemporaryDirectory() as r:
        batterie_fantome(r)
        assert open(os.path.join(r, "sys/class/power_supply/BAT0/present")).read() == "0\n"
        processeur_bride(r)
        base = os.path.join(r, "sys/devices/system/cpu")
        assert os.path.realpath(os.path.join(base, "cpu2/cpufreq")) == os.path.join(base, "cpufreq/policy2")
        assert open(os.path.join(base, "cpu3/cpufreq/scaling_max_freq")).read() == "1800000\n"
    with tempfile.TemporaryDirectory() as r:
        grand_petit(r)
        base = os.path.join(r, "sys/devices/system/cpu")
        assert open(os.path.join(base, "cpu5/cpufreq/related_cpus")).read() == "4 5\n"
    print("sysfs : ok")
    return 0


if __name__ == "__main__":
    raise SystemExit(_auto_controle())
