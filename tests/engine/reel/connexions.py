#!/usr/bin/env python3
"""Login records (/var/log/wtmp) written by util-linux's own `utmpdump -r`, as `last -x`
reads them.

systemd-update-utmp writes, with "~" for the line and the running kernel for the host:
    type 2 BOOT_TIME  user "reboot"    at each start
    type 1 RUN_LVL    user "runlevel"  at a change of run level (pid = level | previous << 8)
    type 1 RUN_LVL    user "shutdown"  at a clean end
and login programs a type 7 USER_PROCESS record per session.

    registre(chemin, [("demarrage", t), ("connexion", t), ("arret", t), ...])

`indisponible()` says why the tool is missing (a test then skips with 77).
"""

import os
import shutil
import subprocess
from datetime import datetime, timezone

UTMPDUMP = shutil.which("utmpdump") or next(
    (c for c in ("/usr/bin/utmpdump", "/bin/utmpdump") if os.path.exists(c)), None)
NOYAU = "6.1.0-28-amd64"


def indisponible():
    return None if UTMPDUMP else "utmpdump introuvable (paquet Debian util-linux)"


def _ligne(type_, pid, ident, utilisateur, ligne, hote, instant):
    date = datetime.fromtimestamp(int(instant), timezone.utc).strftime("%Y-%m-%dT%H:%M:%S,000000+00:00")
    return (f"[{type_}] [{pid:05d}] [{ident:<4}] [{utilisateur:<8}] [{ligne:<12}] [{hote:<20}] "
            f"[0.0.0.0        ] [{date}]")


def _enregistrement(nature, instant):
    if nature == "demarrage":
        return _ligne(2, 0, "~~", "reboot", "~", NOYAU, instant)
    if nature == "arret":
        return _ligne(1, 0, "~~", "shutdown", "~", NOYAU, instant)
    if nature == "niveau5":
        return _ligne(1, ord("5") | (ord("N") << 8), "~~", "runlevel", "~", NOYAU, instant)
    if nature == "connexion":
        return _ligne(7, 1450, "tty2", "camille", "tty2", "", instant)
    raise ValueError(nature)


def registre(chemin, evenements):
    """Writes the records, in this order, to `chemin` with `utmpdump -r`."""
    texte = "\n".join(_enregistrement(n, t) for n, t in evenements) + "\n"
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "wb") as f:
        r = subprocess.run([UTMPDUMP, "-r"], input=texte.encode(), stdout=f, stderr=subprocess.PIPE,
                           timeout=30)
    if r.returncode != 0:
        raise RuntimeError(f"utmpdump -r : statut {r.returncode} : {r.stderr.decode()}")
    os.chmod(chemin, 0o664)  # root:utmp 0664 on Debian: any account reads it
    return chemin


def _auto_controle():
    import tempfile
    import time
    with tempfile.TemporaryDirectory() as d:
        maintenant = time.time()
        f = registre(os.path.join(d, "wtmp"), [("demarrage", maintenant - 7200), ("niveau5", maintenant - 7180),
                                               ("connexion", maintenant - 7000), ("arret", maintenant - 3600),
                                               ("demarrage", maintenant - 600)])
        assert os.path.getsize(f) == 5 * 384, os.path.getsize(f)
        sortie = subprocess.run(["last", "-x", "-f", f], capture_output=True, text=True).stdout
        assert "system down" in sortie and "system boot" in sortie, sortie
    print("connexions : ok")
    return 0


if __name__ == "__main__":
    raise SystemExit(_auto_controle())
