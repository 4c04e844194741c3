#!/usr/bin/env python3
"""Debian's firefox-esr as a fixture root, from the package fetched at test time.

The package comes from the same cache as autostart.py's (never committed). Written
into RACINE: the program folder the package installs (usr/lib/firefox-esr) with its
application.ini and an empty program file, and RACINE/defaut-unloadOnLowMemory holding
the default the package itself ships for browser.tabs.unloadOnLowMemory ("true",
"false", or "absent"), read from defaults/preferences/firefox.js inside its omni.ja.

    firefox.py installer RACINE        status 77 when the archive cannot be reached
"""

import os
import re
import subprocess
import sys
import tarfile
import zipfile
import io

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import autostart  # noqa: E402

DOSSIER = "usr/lib/firefox-esr"
VOULUS = (f"{DOSSIER}/application.ini", f"{DOSSIER}/browser/omni.ja")


def installer(racine):
    deb = autostart.telecharger(["firefox-esr"])["firefox-esr"]
    lus = {}
    flux = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
    with tarfile.open(fileobj=flux.stdout, mode="r|") as tar:
        for membre in tar:
            nom = membre.name.removeprefix("./")
            if nom in VOULUS and membre.isfile():
                lus[nom] = tar.extractfile(membre).read()
    flux.wait()
    if flux.returncode != 0 or set(lus) != set(VOULUS):
        raise RuntimeError(f"{deb} : {sorted(lus)} lus sur {list(VOULUS)}")
    with zipfile.ZipFile(io.BytesIO(lus[VOULUS[1]])) as omni:
        defauts = omni.read("defaults/preferences/firefox.js").decode("utf-8", errors="replace")
    trouve = re.search(r'pref\("browser\.tabs\.unloadOnLowMemory",\s*(true|false)\)', defauts)
    os.makedirs(os.path.join(racine, DOSSIER), exist_ok=True)
    with open(os.path.join(racine, VOULUS[0]), "wb") as f:
        f.write(lus[VOULUS[0]])
    programme = os.path.join(racine, DOSSIER, "firefox-esr")
    open(programme, "wb").close()
    os.chmod(programme, 0o755)
    with open(os.path.join(racine, "defaut-unloadOnLowMemory"), "w") as f:
        f.write(trouve.group(1) if trouve else "absent")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "installer":
        sys.exit("usage : firefox.py installer RACINE")
    try:
        installer(sys.argv[2])
    except autostart.Indisponible as e:
        print(e, file=sys.stderr)
        sys.exit(77)
