#!/usr/bin/env python3
"""The package check on this machine's own packages, in paired runs.

    bench/paquets.py [MOTEUR] [--tours N] [--froid]

Each round runs, one right after the other:
  - `dpkg --verify --verify-format=rpm` alone, over every package, as the engine
    used to run one checker;
  - the shipped engine with its default 8-second sampling wait, its package step
    timed from its own progress lines (line 12 to line 13) and the whole run from
    start to exit.
The first engine run of a series starts from an empty record (a HOME of its own), so
that the next ones show what a second analysis of the day costs. With --froid (root
only), the page cache is dropped before each run of the split check at 1, 2, 4 and 8
processes (what the engine does: lots of packages over several dpkg), to see what
a disk read cold tolerates. Prints medians and the machine's load around them.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ICI = os.path.dirname(os.path.abspath(__file__))
DPKG = shutil.which("dpkg", path="/usr/bin:/bin")
DPKG_QUERY = shutil.which("dpkg-query", path="/usr/bin:/bin")


def charge():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def dpkg_seul():
    debut = time.monotonic()
    subprocess.run([DPKG, "--verify-format=rpm", "--verify"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"})
    return time.monotonic() - debut


def moteur(chemin, maison, sortie):
    """(whole run, package step) in seconds, from the engine's own progress lines."""
    instants = {}
    debut = time.monotonic()
    p = subprocess.Popen([chemin, "--sans-pause", "--dossier-sortie", sortie, "--langue", "fr"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env={"HOME": maison, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
    for ligne in p.stdout:
        if ligne.startswith(b"PROGRES|"):
            instants[int(ligne.split(b"|")[1])] = time.monotonic()
    p.wait()
    fin = time.monotonic()
    return fin - debut, instants.get(13, fin) - instants.get(12, fin)


def froid(processus):
    paquets = subprocess.run([DPKG_QUERY, "-W", "-f=${binary:Package}\n"], capture_output=True,
                             check=True).stdout.decode().split()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        os.sync()
        f.write("3\n")
    debut = time.monotonic()
    lots = [paquets[i:i + 64] for i in range(0, len(paquets), 64)]
    en_cours = []
    for lot in lots:
        while len(en_cours) >= processus:
            en_cours = [q for q in en_cours if q.poll() is None]
            time.sleep(0.005)
        en_cours.append(subprocess.Popen([DPKG, "--verify-format=rpm", "--verify"] + lot,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"}))
    for q in en_cours:
        q.wait()
    return time.monotonic() - debut


def main():
    arguments = sys.argv[1:]
    tours = 5
    if "--tours" in arguments:
        i = arguments.index("--tours")
        tours = int(arguments[i + 1])
        del arguments[i:i + 2]
    a_froid = "--froid" in arguments
    arguments = [a for a in arguments if a != "--froid"]
    chemin = os.path.abspath(arguments[0] if arguments else os.path.join(ICI, "..", "build", "sorvane",
                                                                         "sorvane_linux"))
    nb = subprocess.run([DPKG_QUERY, "-W"], capture_output=True).stdout.count(b"\n")
    print(f"{nb} paquets, "
          f"{os.cpu_count()} coeurs, debsums {'installe' if shutil.which('debsums') else 'absent'}, "
          f"charge au debut {charge()}")
    if a_froid:
        for n in (1, 2, 4, 8):
            print(f"a froid, {n} processus : {froid(n):.2f} s (charge {charge()})")
    with tempfile.TemporaryDirectory() as travail:
        maison = os.path.join(travail, "maison")
        sortie = os.path.join(travail, "sortie")
        os.makedirs(maison)
        os.makedirs(sortie)
        seuls, entiers, etapes = [], [], []
        premier = moteur(chemin, maison, sortie)
        print(f"premiere analyse (registre vide) : {premier[0]:.2f} s, paquets {premier[1]:.2f} s")
        for _ in range(tours):
            seuls.append(dpkg_seul())
            entier, etape = moteur(chemin, maison, sortie)
            entiers.append(entier)
            etapes.append(etape)
    m = statistics.median
    print(f"dpkg --verify seul        : mediane {m(seuls):.2f} s ({', '.join(f'{x:.2f}' for x in seuls)})")
    print(f"analyse entiere (8 s)     : mediane {m(entiers):.2f} s ({', '.join(f'{x:.2f}' for x in entiers)})")
    print(f"etape des paquets         : mediane {m(etapes):.2f} s, soit {m(etapes) / m(seuls):.2f} x dpkg seul")
    print(f"charge a la fin {charge()}")


if __name__ == "__main__":
    main()
