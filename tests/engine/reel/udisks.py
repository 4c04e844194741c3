#!/usr/bin/env python3
"""udisks2 on a private D-Bus bus, answering its real interface for tests.

The real udisksd cannot run here (it wants the machine's own drives and the system
bus). This stands in for it on a bus of its own that any account may use, and answers
what udisksd publishes: org.freedesktop.UDisks2.Block's Drive property on the block
device's object, and the org.freedesktop.UDisks2.Drive.Ata properties on the drive's
object, with the names and D-Bus types of udisks2 2.9.4's interface (Debian 12). A
drive given without ATA properties is an NVMe drive as udisks2 2.9 shows it: the
interface is not there.

    with Bus(dossier) as bus:
        bus.servir({"sda": ata_sain()})        # a drive behind /dev/sda
        env["DBUS_SYSTEM_BUS_ADDRESS"] = bus.adresse

Run as a program, the module is the service itself (`servir` starts it).
"""

import json
import os
import shutil
import subprocess
import sys

import paquets  # the same helper opens the fixtures' folders to another account

SERVICE = "org.freedesktop.UDisks2"
RACINE = "/org/freedesktop/UDisks2"
PROPRIETES = "org.freedesktop.DBus.Properties"
BLOC = "org.freedesktop.UDisks2.Block"
ATA = "org.freedesktop.UDisks2.Drive.Ata"

# What udisksd 2.9 publishes of a healthy SATA SSD a few minutes after boot: every
# property of Drive.Ata, with its D-Bus type.
TYPES_ATA = {
    "SmartSupported": "b", "SmartEnabled": "b", "SmartUpdated": "t", "SmartFailing": "b",
    "SmartPowerOnSeconds": "t", "SmartTemperature": "d", "SmartNumAttributesFailing": "i",
    "SmartNumAttributesFailedInThePast": "i", "SmartNumBadSectors": "x",
    "SmartSelftestStatus": "s", "SmartSelftestPercentRemaining": "i", "PmSupported": "b",
    "PmEnabled": "b", "ApmSupported": "b", "ApmEnabled": "b", "AamSupported": "b",
    "AamEnabled": "b", "AamVendorRecommendedValue": "i", "WriteCacheSupported": "b",
    "WriteCacheEnabled": "b", "ReadLookaheadSupported": "b", "ReadLookaheadEnabled": "b",
    "SecurityEraseUnitMinutes": "i", "SecurityEnhancedEraseUnitMinutes": "i",
    "SecurityFrozen": "b",
}


def ata_sain(**changes):
    proprietes = {
        "SmartSupported": True, "SmartEnabled": True, "SmartUpdated": 1765870312,
        "SmartFailing": False, "SmartPowerOnSeconds": 41277600, "SmartTemperature": 306.15,
        "SmartNumAttributesFailing": 0, "SmartNumAttributesFailedInThePast": 0,
        "SmartNumBadSectors": 0, "SmartSelftestStatus": "success",
        "SmartSelftestPercentRemaining": -1, "PmSupported": True, "PmEnabled": True,
        "ApmSupported": False, "ApmEnabled": False, "AamSupported": False, "AamEnabled": False,
        "AamVendorRecommendedValue": 0, "WriteCacheSupported": True, "WriteCacheEnabled": True,
        "ReadLookaheadSupported": True, "ReadLookaheadEnabled": True,
        "SecurityEraseUnitMinutes": 2, "SecurityEnhancedEraseUnitMinutes": 2,
        "SecurityFrozen": True,
    }
    proprietes.update(changes)
    return proprietes


class Indisponible(Exception):
    pass


def _python_du_service():
    """The service needs python3-dbus and python3-gi, which only the system's Python
    may have: this interpreter, or the system's."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", "import dbus, dbus.service; from gi.repository import GLib"],
                capture_output=True, timeout=60).returncode == 0:
            return python
    return None


def indisponible():
    """Why the bus cannot be built here, or None."""
    if not shutil.which("dbus-daemon"):
        return "dbus-daemon introuvable"
    if _python_du_service() is None:
        return "python3-dbus ou python3-gi absent"
    return None


class Bus:
    """A dbus-daemon of its own, open to every account (the engine runs as another
    user than the tests in the end-to-end runs), and the udisks2 stand-in on it."""

    def __init__(self, dossier):
        self.dossier = os.path.join(dossier, "bus")
        os.makedirs(self.dossier, exist_ok=True)
        paquets._ouvrir_parents(self.dossier)
        self.demon = None
        self.service = None
        self.adresse = None

    def __enter__(self):
        raison = indisponible()
        if raison:
            raise Indisponible(raison)
        socket = os.path.join(self.dossier, "socket")
        configuration = os.path.join(self.dossier, "bus.conf")
        with open(configuration, "w") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
        self.demon = subprocess.Popen(["dbus-daemon", "--config-file=" + configuration, "--nofork",
                                       "--print-address"], stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
        self.adresse = self.demon.stdout.readline().decode().strip()
        if not self.adresse:
            self.fermer()
            raise Indisponible("dbus-daemon ne donne pas d'adresse")
        os.chmod(socket, 0o777)
        return self

    def servir(self, disques):
        """Starts the stand-in: `disques` maps a block device name to the drive's ATA
        properties, or to None for a drive without them (NVMe)."""
        self.arreter_service()
        self.service = subprocess.Popen([_python_du_service(), os.path.abspath(__file__), self.adresse,
                                         json.dumps(disques)], stdout=subprocess.PIPE)
        if self.service.stdout.readline().strip() != b"pret":
            raise RuntimeError("le service udisks2 d'essai n'a pas demarre")

    def arreter_service(self):
        if self.service is not None:
            self.service.kill()
            self.service.wait()
            self.service = None

    def fermer(self):
        self.arreter_service()
        if self.demon is not None:
            self.demon.kill()
            self.demon.wait()
            self.demon = None

    def __exit__(self, *_):
        self.fermer()


def _service(adresse, disques):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(adresse)
    nom = dbus.service.BusName(SERVICE, bus)

    def typer(nom_propriete, valeur):
        genre = TYPES_ATA.get(nom_propriete)
        return {"b": dbus.Boolean, "t": dbus.UInt64, "d": dbus.Double, "i": dbus.Int32,
                "x": dbus.Int64, "s": dbus.String}[genre](valeur)

    class Objet(dbus.service.Object):
        def __init__(self, chemin, interfaces):
            super().__init__(nom, chemin)
            self.interfaces = interfaces

        def _interface(self, interface):
            if interface not in self.interfaces:
                raise dbus.exceptions.DBusException(
                    f"No such interface '{interface}'",
                    name="org.freedesktop.DBus.Error.InvalidArgs")
            return self.interfaces[interface]

        @dbus.service.method(PROPRIETES, in_signature="ss", out_signature="v")
        def Get(self, interface, propriete):
            valeurs = self._interface(interface)
            if propriete not in valeurs:
                raise dbus.exceptions.DBusException(
                    f"No such property '{propriete}'", name="org.freedesktop.DBus.Error.InvalidArgs")
            return valeurs[propriete]

        @dbus.service.method(PROPRIETES, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return dbus.Dictionary(self._interface(interface), signature="sv")

    objets = []
    for bloc, ata in disques.items():
        drive = f"{RACINE}/drives/Essai_SSD_{bloc}"
        objets.append(Objet(f"{RACINE}/block_devices/{bloc}",
                            {BLOC: {"Drive": dbus.ObjectPath(drive),
                                    "Device": dbus.ByteArray(f"/dev/{bloc}\0".encode())}}))
        interfaces = {"org.freedesktop.UDisks2.Drive": {"Model": dbus.String("Essai SSD")}}
        if ata is not None:
            interfaces[ATA] = {k: typer(k, v) for k, v in ata.items()}
        objets.append(Objet(drive, interfaces))
    print("pret", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    _service(sys.argv[1], json.loads(sys.argv[2]))
