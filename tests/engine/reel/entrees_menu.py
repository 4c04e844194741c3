#!/usr/bin/env python3
"""The menu entries (usr/share/applications/*.desktop) of a few Debian 12 desktop
applications, fetched with `apt-get download` (through autostart.py's cache) and
unpacked into a fixture root: the names and icons a GNOME, KDE or XFCE menu shows.

    entrees_menu.py installer ROOT     # exits 77 when the archive cannot be reached
"""

import os
import subprocess
import sys
import tarfile

import autostart

# One application of each stock desktop, and the browser every one of them ships.
PAQUETS = ["firefox-esr", "dolphin", "mousepad", "gnome-text-editor"]


def installer(racine):
    debs = autostart.telecharger(PAQUETS)
    for paquet, deb in sorted(debs.items()):
        flux = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
        with tarfile.open(fileobj=flux.stdout, mode="r|") as tar:
            for membre in tar:
                nom = membre.name.removeprefix("./")
                if not (nom.startswith("usr/share/applications/") and nom.endswith(".desktop")
                        and membre.isfile()):
                    continue
                cible = os.path.join(racine, nom)
                os.makedirs(os.path.dirname(cible), exist_ok=True)
                with open(cible, "wb") as f:
                    f.write(tar.extractfile(membre).read())
        flux.wait()
    with open(os.path.join(racine, "pret"), "w") as f:
        f.write("\n".join(PAQUETS) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "installer":
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        installer(sys.argv[2])
    except autostart.Indisponible as e:
        print(e, file=sys.stderr)
        sys.exit(77)
