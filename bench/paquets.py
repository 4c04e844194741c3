#!/usr/bin/env python3
"""The package check on this machine's own packages, in paired runs.

    bench/paquets.py [MOTEUR] [--tours N] [--froid] [--un-jour-apres]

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
a disk read cold tolerates. With --un-jour-apres, a copy of the record is then aged
by a day and ten minutes and N analyses more run from it, one after the other: what
the first analyses of the next day cost. The packages whose files changed within that
day and ten minutes keep their date: aged, they would count as changed. With
--froid too, the first of these starts on a cold page cache, as a morning's would. Prints medians and the machine's load
around them.
"""

import os
import shutil
import stat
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


def recents(depuis):
    """The packages one of whose files (folders apart) had its status changed since."""
    liste = subprocess.run([DPKG_QUERY, "-W", "-f=${binary:Package}\n${db-fsys:Files}"],
                           capture_output=True, check=True).stdout
    paquets, nom = set(), None
    for ligne in liste.split(b"\n"):
        if not ligne:
            continue
        if not ligne.startswith(b" "):
            nom = ligne
            continue
        try:
            infos = os.lstat(ligne.strip())
        except OSError:
            continue
        if not stat.S_ISDIR(infos.st_mode) and infos.st_ctime >= depuis:
            paquets.add(nom)
    return paquets


def vieillir(maison, secondes):
    """The record's checks dated `secondes` earlier, but for the packages whose files
    changed since that earlier date (installed or upgraded within the day): the
    engine would rightly take them as changed, where a real day later it would not.
    Returns (aged, left as they were)."""
    registre = os.path.join(maison, ".cache", "sorvane", "paquets-verifies")
    with open(registre, "rb") as f:
        lignes = f.read().split(b"\n")
    laisses = recents(time.time() - secondes - 60)
    vieillis = 0
    for i, ligne in enumerate(lignes):
        if ligne.startswith(b"P\t"):
            champs = ligne.split(b"\t", 3)
            if len(champs) < 4 or champs[2] in laisses:
                continue
            champs[1] = str(int(champs[1]) - secondes).encode()
            lignes[i] = b"\t".join(champs)
            vieillis += 1
    with open(registre, "wb") as f:
        f.write(b"\n".join(lignes))
    return vieillis, len(laisses)


def vider_cache():
    with open("/proc/sys/vm/drop_caches", "w") as f:
        os.sync()
        f.write("3\n")


def froid(processus):
    paquets = subprocess.run([DPKG_QUERY, "-W", "-f=${binary:Package}\n"], capture_output=True,
                             check=True).stdout.decode().split()
    vider_cache()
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
    jour_apres = "--un-jour-apres" in arguments
    arguments = [a for a in arguments if a not in ("--froid", "--un-jour-apres")]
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
        if jour_apres:
            lendemain = os.path.join(travail, "lendemain")
            shutil.copytree(maison, lendemain, symlinks=True)
            vieillis, laisses = vieillir(lendemain, 86400 + 600)
            print(f"un jour apres : {vieillis} controles vieillis, {laisses} paquets laisses "
                  f"(fichiers changes dans le jour)")
            for k in range(tours):
                if a_froid and k == 0:
                    vider_cache()
                entier, etape = moteur(chemin, lendemain, sortie)
                print(f"un jour apres, analyse {k + 1}  : {entier:.2f} s, paquets {etape:.2f} s")
    m = statistics.median
    print(f"dpkg --verify seul        : mediane {m(seuls):.2f} s ({', '.join(f'{x:.2f}' for x in seuls)})")
    print(f"analyse entiere (8 s)     : mediane {m(entiers):.2f} s ({', '.join(f'{x:.2f}' for x in entiers)})")
    print(f"etape des paquets         : mediane {m(etapes):.2f} s, soit {m(etapes) / m(seuls):.2f} x dpkg seul")
    print(f"charge a la fin {charge()}")


if __name__ == "__main__":
    main()
