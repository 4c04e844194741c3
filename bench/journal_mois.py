#!/usr/bin/env python3
"""The engine's whole run besides the sampling wait, on the journal of a desktop
restarted twice a day for 30 days (60 starts, 3000 lines each, about 180 000 entries,
written by the real systemd-journal-remote and read by the real journalctl).

    bench/journal_mois.py [MOTEUR] [--outils-systeme]

MOTEUR defaults to build/sorvane/sorvane_linux. The engine's PATH holds a journalctl
that runs the real one on the month's files; with --outils-systeme, this machine's
own PATH follows it, and the run then also times the machine's smartctl, findmnt and
package check. Needs hyperfine and systemd-journal-remote (scripts/paquets-debian.txt).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "tests", "engine", "reel"))
import journaux  # noqa: E402


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    systeme = "--outils-systeme" in sys.argv[1:]
    moteur = os.path.abspath(arguments[0] if arguments else os.path.join(ICI, "..", "build", "sorvane",
                                                                          "sorvane_linux"))
    hyperfine = shutil.which("hyperfine")
    raison = journaux.indisponible() or (None if hyperfine else "hyperfine introuvable")
    if raison or not os.access(moteur, os.X_OK):
        print(raison or f"moteur introuvable : {moteur}", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="sorvane-mois-") as d:
        debut = time.monotonic()
        fichiers = journaux.mois_redemarre().ecrire(os.path.join(d, "journal"))
        taille = sum(os.path.getsize(f) for f in fichiers) / 2 ** 20
        print(f"journal du mois : {taille:.0f} Mio, ecrit en {time.monotonic() - debut:.0f} s")
        outils = os.path.join(d, "outils")
        journaux.journalctl_factice(outils, os.path.join(d, "journal"))
        chemin = outils + (":" + os.environ.get("PATH", "/usr/bin:/bin") if systeme else "")
        sortie = os.path.join(d, "sortie")
        commande = f"{moteur} --duree-echantillon 0 --sans-pause --dossier-sortie {sortie}"
        return subprocess.run([hyperfine, "-N", "--warmup", "2", "--min-runs", "10", "-n", "moteur", commande],
                               env=dict(os.environ, PATH=chemin)).returncode


if __name__ == "__main__":
    sys.exit(main())
