#!/usr/bin/env python3
"""The engine's whole run against `ps`, run by run, in pairs.

    bench/comparer_paires.py [MOTEUR...] [--paires N] [--coeur C] [--dormeurs N]

The same two commands as comparer.sh (the engine without its sampling wait, with
an empty PATH folder; `ps -eo pid,comm,utime,stime`), run one right after the
other N times, the order turned at every round, so that a machine whose load
changes (other builds) weighs on both alike. Several engines (a build before
and after a change) are run in the same rounds, each paired with the same `ps`. Each run's wall time and processor
time (user + system, from the kernel's own accounting of the child) are kept;
it prints their medians and the median of the pairs' ratios. With --coeur, both
run pinned to that processor (and the script too), as `taskset -c C` would.
MOTEUR defaults to the bench build, build-bench/sorvane/sorvane_linux_sans_outils.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))


def charge():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def lancer(commande, env):
    """(wall seconds, user + system seconds) of one run."""
    debut = time.perf_counter()
    p = subprocess.Popen(commande, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, statut, usage = os.wait4(p.pid, 0)
    mur = time.perf_counter() - debut
    p.returncode = os.waitstatus_to_exitcode(statut)
    if p.returncode != 0:
        sys.exit(f"{commande[0]} : statut {p.returncode}")
    return mur, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("moteurs", nargs="*",
                        default=[os.path.join(ICI, "..", "build-bench", "sorvane", "sorvane_linux_sans_outils")])
    parser.add_argument("--paires", type=int, default=100)
    parser.add_argument("--coeur", type=int)
    parser.add_argument("--dormeurs", type=int, default=int(os.environ.get("NB_DORMEURS", "300")))
    args = parser.parse_args()
    moteurs = [os.path.abspath(m) for m in args.moteurs]
    ps = shutil.which("ps")
    if not all(os.access(m, os.X_OK) for m in moteurs) or ps is None:
        sys.exit("moteur ou ps introuvable")
    if args.coeur is not None:
        os.sched_setaffinity(0, {args.coeur})

    dormeurs = [subprocess.Popen(["sleep", "3600"]) for _ in range(args.dormeurs)]
    try:
        with tempfile.TemporaryDirectory() as travail:
            chemin = os.path.join(travail, "path")
            sortie = os.path.join(travail, "sortie")
            os.mkdir(chemin)
            os.mkdir(sortie)
            env = {"PATH": chemin, "HOME": travail, "LANG": "C.UTF-8"}
            commandes = {"ps": [ps, "-eo", "pid,comm,utime,stime"]}
            for n, m in enumerate(moteurs):
                nom = "moteur" if len(moteurs) == 1 else f"moteur{n + 1}"
                commandes[nom] = [m, "--duree-echantillon", "0", "--sans-pause", "--dossier-sortie", sortie]
            nb = len([n for n in os.listdir("/proc") if n.isdigit()])
            print(f"processus sur la machine : {nb}, charge au debut {charge()}"
                  + (f", epingle au coeur {args.coeur}" if args.coeur is not None else ""))
            for nom in commandes:  # warm-up
                for _ in range(3):
                    lancer(commandes[nom], env)
            mesures = {nom: [] for nom in commandes}
            noms = list(commandes)
            for i in range(args.paires):
                ordre = noms[i % len(noms):] + noms[:i % len(noms)]
                for nom in ordre:
                    mesures[nom].append(lancer(commandes[nom], env))
            print(f"charge a la fin {charge()}")
    finally:
        for d in dormeurs:
            d.kill()
        for d in dormeurs:
            d.wait()

    def mediane(nom, i):
        return statistics.median(m[i] for m in mesures[nom]) * 1000

    for nom in mesures:
        chemin = f" ({commandes[nom][0]})" if nom != "ps" else ""
        print(f"{nom:8}: mur {mediane(nom, 0):6.1f} ms, processeur (user + sys) {mediane(nom, 1):6.1f} ms{chemin}")
    for nom in mesures:
        if nom == "ps":
            continue
        for i, quoi in ((0, "mur"), (1, "processeur")):
            rapports = [m[i] / p[i] for m, p in zip(mesures[nom], mesures["ps"]) if p[i] > 0]
            print(f"{nom} / ps ({quoi}) : mediane des paires {statistics.median(rapports):.2f}, "
                  f"des medianes {mediane(nom, i) / mediane('ps', i):.2f}")


if __name__ == "__main__":
    main()
