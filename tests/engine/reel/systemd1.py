#!/usr/bin/env python3
"""The system manager (systemd) on a private D-Bus bus, answering for tests what
org.freedesktop.systemd1 publishes of the last start.

The real manager cannot be asked here (the test machine does not start with systemd,
and the tests run beside others). This stands in for it on a bus of its own and
answers what systemd 252 (Debian 12) publishes to any account: the Manager's
…TimestampMonotonic properties, ListUnits, and each loaded unit's After list and
activation timestamps, with their D-Bus types and object paths.

Each start is built from a `systemd-analyze critical-chain` record: the printed "@"
(after userspace began) and "+" (time to start) of every unit, and the
ordering each line stands on. The records are real starts published by their
owners (cited below); what the record does not print (the kernel's and firmware's
share) comes from `systemd-analyze time` of the same kind of machine, cited too.

    with udisks.Bus(dossier) as bus:
        systemd1.servir(bus, systemd1.DEMARRAGES["mint_docker"])

Run as a program, the module is the service itself.
"""

import json
import os
import subprocess
import sys

import udisks

SERVICE = "org.freedesktop.systemd1"
CHEMIN = "/org/freedesktop/systemd1"
GESTIONNAIRE = "org.freedesktop.systemd1.Manager"
UNITE = "org.freedesktop.systemd1.Unit"
PROPRIETES = "org.freedesktop.DBus.Properties"


def chemin_unite(nom):
    """The object path systemd gives a unit: every byte but letters and digits as _xx."""
    return CHEMIN + "/unit/" + "".join(
        c if c.isascii() and c.isalnum() else "_%02x" % b for c, b in ((chr(b), b) for b in nom.encode()))


def demarrage(noyau_s, chaine, firmware_s=0.0, loader_s=0.0, initrd_s=0.0, fin_s=None, cible="graphical.target",
              autres=()):
    """A start as the manager keeps it. `chaine` lists (unit, @ seconds, + seconds,
    [units it is ordered after]) from the target down; `autres` are units on none of
    the chain's lines, ordered before one of them but active earlier."""
    us = lambda s: int(round(s * 1e6))
    userspace = us(noyau_s + initrd_s)
    unites = {}
    for nom, a, plus, apres in list(chaine) + list(autres):
        # systemd-analyze prints "@" as the start of a unit that took time, and as
        # its activation otherwise.
        debut = userspace + us(a)
        unites[nom] = {"active": debut + us(plus), "activation": debut, "apres": list(apres)}
    cible_active = unites[chaine[0][0]]["active"] if chaine else userspace
    gestionnaire = {
        "FirmwareTimestampMonotonic": us(firmware_s + loader_s) if firmware_s else 0,
        "LoaderTimestampMonotonic": us(loader_s),
        "KernelTimestampMonotonic": 0,
        "InitRDTimestampMonotonic": us(noyau_s) if initrd_s else 0,
        "UserspaceTimestampMonotonic": userspace,
        "FinishTimestampMonotonic": us(fin_s) + userspace if fin_s is not None else cible_active + 1000,
    }
    return {"gestionnaire": gestionnaire, "unites": unites}


# Linux Mint 22 with Docker (linuxmint/linuxmint#713, 2024-08-29), printed chain;
# the firmware, loader and kernel of the Ubuntu laptop of canonical/checkbox#1156.
MINT_DOCKER = demarrage(3.699, [
    ("graphical.target", 23.582, 0, ["multi-user.target", "display-manager.service"]),
    ("multi-user.target", 23.580, 0, ["docker.service", "cups.service", "basic.target"]),
    ("docker.service", 21.907, 1.672, ["network-online.target", "docker.socket", "containerd.service"]),
    ("network-online.target", 21.895, 0, ["NetworkManager-wait-online.service"]),
    ("NetworkManager-wait-online.service", 5.647, 16.247, ["NetworkManager.service", "basic.target"]),
    ("NetworkManager.service", 4.571, 1.062, ["dbus.service", "basic.target"]),
    ("dbus.service", 2.457, 1.646, ["basic.target"]),
    ("basic.target", 2.238, 0, ["sockets.target", "sysinit.target"]),
    ("sockets.target", 2.237, 0, ["docker.socket"]),
    ("docker.socket", 2.195, 0.023, ["sysinit.target"]),
    ("sysinit.target", 2.178, 0, []),
], firmware_s=11.573 - 11.386, loader_s=11.386, autres=[
    ("display-manager.service", 3.1, 0.2, ["basic.target"]),
    ("cups.service", 4.0, 0.3, ["basic.target"]),
    ("containerd.service", 5.0, 0.8, ["basic.target"]),
])

# The laptop of rickysarraf/laptop-mode-tools#100 (2017-04-24): a service nobody
# expects in the way of the login screen; no firmware timestamps (BIOS boot).
PORTABLE_LAPTOP_MODE = demarrage(2.1, [
    ("graphical.target", 9.096, 0, ["multi-user.target"]),
    ("multi-user.target", 9.096, 0, ["laptop-mode.service", "basic.target"]),
    ("laptop-mode.service", 3.031, 6.064, ["basic.target"]),
    ("basic.target", 2.883, 0, ["sockets.target"]),
    ("sockets.target", 2.883, 0, ["pcscd.socket"]),
    ("pcscd.socket", 2.883, 0, ["sysinit.target"]),
    ("sysinit.target", 2.882, 0, ["systemd-update-utmp.service"]),
    ("systemd-update-utmp.service", 2.872, 0.010, ["systemd-tmpfiles-setup.service"]),
    ("systemd-tmpfiles-setup.service", 2.820, 0.050, ["local-fs.target"]),
    ("local-fs.target", 2.819, 0, ["home.mount"]),
    ("home.mount", 2.769, 0.046, []),
])

# The virtual server of ntk148v/til#12 (systemd-analyze time: 2.584 s kernel,
# 19.176 s initrd, 47.847 s userspace, multi-user.target after 47.820 s; blame:
# systemd-networkd-wait-online 20.905 s, dev-vda1.device 13.299 s): no login screen.
SERVEUR_LENT = demarrage(2.584, [
    ("multi-user.target", 47.820, 0, ["pmlogger.service", "network-online.target"]),
    ("pmlogger.service", 14.9, 32.875, ["basic.target"]),
    ("basic.target", 14.9, 0, []),
], initrd_s=19.176, fin_s=47.847, cible="multi-user.target", autres=[
    ("network-online.target", 26.0, 0, ["systemd-networkd-wait-online.service"]),
    ("systemd-networkd-wait-online.service", 5.1, 20.905, ["basic.target"]),
])

DEMARRAGES = {"mint_docker": MINT_DOCKER, "portable_laptop_mode": PORTABLE_LAPTOP_MODE,
              "serveur_lent": SERVEUR_LENT}


def gestionnaire_utilisateur(debut_s, pret_s):
    """The user's own manager: started at login, ready `pret_s` later."""
    debut = int(round(debut_s * 1e6))
    return {"gestionnaire": {"UserspaceTimestampMonotonic": debut,
                             "FinishTimestampMonotonic": debut + int(round(pret_s * 1e6))},
            "unites": {}}


def servir(bus, demarrage_):
    """Starts the stand-in on `bus` (an udisks.Bus: a dbus-daemon of its own)."""
    bus.arreter_service()
    bus.service = subprocess.Popen([udisks._python_du_service(), os.path.abspath(__file__), bus.adresse,
                                    json.dumps(demarrage_)], stdout=subprocess.PIPE)
    if bus.service.stdout.readline().strip() != b"pret":
        raise RuntimeError("le gestionnaire systemd d'essai n'a pas demarre")


def _service(adresse, demarrage_):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(adresse)
    nom = dbus.service.BusName(SERVICE, bus)
    inconnue = "org.freedesktop.DBus.Error.UnknownProperty"

    class Objet(dbus.service.Object):
        def __init__(self, chemin, interfaces):
            super().__init__(nom, chemin)
            self.interfaces = interfaces

        @dbus.service.method(PROPRIETES, in_signature="ss", out_signature="v")
        def Get(self, interface, propriete):
            valeurs = self.interfaces.get(interface, {})
            if propriete not in valeurs:
                raise dbus.exceptions.DBusException(f"Unknown property {propriete}", name=inconnue)
            return valeurs[propriete]

        @dbus.service.method(PROPRIETES, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return dbus.Dictionary(self.interfaces.get(interface, {}), signature="sv")

    class Gestionnaire(Objet):
        @dbus.service.method(GESTIONNAIRE, in_signature="", out_signature="a(ssssssouso)")
        def ListUnits(self):
            return dbus.Array([
                dbus.Struct((n, "", "loaded", "active", "active", "", dbus.ObjectPath(chemin_unite(n)),
                             dbus.UInt32(0), "", dbus.ObjectPath("/")))
                for n in demarrage_["unites"]], signature="(ssssssouso)")

    objets = [Gestionnaire(CHEMIN, {GESTIONNAIRE: {k: dbus.UInt64(v)
                                                   for k, v in demarrage_["gestionnaire"].items()}})]
    for n, u in demarrage_["unites"].items():
        objets.append(Objet(chemin_unite(n), {UNITE: {
            "Id": dbus.String(n),
            "After": dbus.Array(u["apres"], signature="s"),
            "ActiveEnterTimestampMonotonic": dbus.UInt64(u["active"]),
            "InactiveExitTimestampMonotonic": dbus.UInt64(u["activation"]),
        }}))
    print("pret", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    _service(sys.argv[1], json.loads(sys.argv[2]))
