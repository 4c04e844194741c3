#!/usr/bin/env python3
"""Syntax-checks, with Debian's mingw-w64 cross compiler, every source file the
Windows build compiles.

The list is the build's own: the project is configured for Windows (toolchain
mingw.cmake, Qt 6 and nlohmann-json from prefixe/), and CMake's compilation
database names each file with the flags, definitions and include folders that
file gets on Windows. Each one is then compiled with -fsyntax-only, warnings
as errors as in the Linux build.

Arguments: the source folder, a scratch folder, the host's Qt 6 include
folder, the host's folder holding nlohmann/ and the host's moc.
Exits 77 (skipped) when the cross compiler is not installed.
"""

import concurrent.futures
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys

COMPILATEUR = "x86_64-w64-mingw32-g++-posix"
PAQUET = "g++-mingw-w64-x86-64-posix"
PASSE = 77
# The machine is shared with the rest of the test run.
TRAVAUX = 2


def configurer(source: pathlib.Path, construction: pathlib.Path, entetes_qt: str, entetes_json: str,
               moc: str) -> list:
    ici = pathlib.Path(__file__).resolve().parent
    # The host folder holding nlohmann/ is /usr/include: a folder holding only a
    # link to nlohmann/ keeps the host's C library out of the cross compiler's way.
    json_seul = construction / "entetes-json"
    json_seul.mkdir(parents=True, exist_ok=True)
    lien = json_seul / "nlohmann"
    if not lien.is_symlink():
        # CMake hands over the target's include folders as a list.
        dossiers = [pathlib.Path(d) for d in entetes_json.split(";") if d]
        lien.symlink_to(next((d / "nlohmann" for d in dossiers if (d / "nlohmann").is_dir()), dossiers[0] / "nlohmann"))
    environnement = {k: v for k, v in os.environ.items() if not k.startswith("CMAKE_")}
    commande = [
        "cmake", "-S", str(source), "-B", str(construction / "windows"), "-G", "Unix Makefiles",
        f"--toolchain={ici / 'mingw.cmake'}",
        "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DSORVANE_TESTS=OFF", "-DSORVANE_WERROR=ON",
        f"-DQt6_DIR={ici / 'prefixe' / 'Qt6'}",
        f"-Dnlohmann_json_DIR={ici / 'prefixe' / 'nlohmann_json'}",
        f"-DSORVANE_ENTETES_QT6={entetes_qt}", f"-DSORVANE_ENTETES_JSON={json_seul}",
        f"-DSORVANE_MOC_HOTE={moc}",
    ]
    fait = subprocess.run(commande, env=environnement, capture_output=True, text=True)
    if fait.returncode != 0:
        print(fait.stdout, fait.stderr, sep="\n")
        sys.exit("La configuration pour Windows a échoué.")
    return json.loads((construction / "windows" / "compile_commands.json").read_text())


def du_projet(entree: dict, source: pathlib.Path, construction: pathlib.Path) -> bool:
    """A project's own file: moc's generated files live in the build folder."""
    fichier = pathlib.Path(entree["file"]).resolve()
    return fichier.is_relative_to(source) and not fichier.is_relative_to(construction)


def verifier(entree: dict, source: pathlib.Path, dependances: pathlib.Path) -> tuple:
    arguments = shlex.split(entree["command"])
    sans_sortie = []
    suivant_ignore = False
    for argument in arguments:
        if suivant_ignore:
            suivant_ignore = False
        elif argument == "-o":
            suivant_ignore = True
        elif argument != "-c":
            sans_sortie.append(argument)
    relatif = pathlib.Path(entree["file"]).resolve().relative_to(source)
    fichier_dependances = dependances / (str(relatif).replace("/", "_") + ".d")
    fait = subprocess.run(sans_sortie + ["-fsyntax-only", "-MD", "-MF", str(fichier_dependances)],
                          cwd=entree["directory"], capture_output=True, text=True)
    inclus = set()
    if fichier_dependances.exists():
        for mot in fichier_dependances.read_text().replace("\\\n", " ").split():
            chemin = pathlib.Path(entree["directory"], mot).resolve()
            if chemin.is_relative_to(source / "common"):
                inclus.add(str(chemin.relative_to(source)))
    return str(relatif), fait.returncode, fait.stderr, inclus


def main() -> int:
    source = pathlib.Path(sys.argv[1]).resolve()
    construction = pathlib.Path(sys.argv[2]).resolve()
    if shutil.which(COMPILATEUR) is None:
        print(f"{COMPILATEUR} absent (paquet {PAQUET}) : rien n'est vérifié.")
        return PASSE
    if construction.exists():
        shutil.rmtree(construction)
    entrees = [e for e in configurer(source, construction, *sys.argv[3:6]) if du_projet(e, source, construction)]
    hors_application = [e["file"] for e in entrees
                        if not pathlib.Path(e["file"]).resolve().is_relative_to(source / "app")]
    if hors_application:
        print("Compilés pour Windows hors de app/ :", *hors_application, sep="\n  ")
        return 1
    if not entrees:
        print("La base de compilation pour Windows ne nomme aucun fichier.")
        return 1
    dependances = construction / "dependances"
    dependances.mkdir()
    with concurrent.futures.ThreadPoolExecutor(TRAVAUX) as travaux:
        resultats = sorted(travaux.map(lambda e: verifier(e, source, dependances), entrees))
    echecs = [(fichier, erreurs) for fichier, code, erreurs, _ in resultats if code != 0]
    communs = sorted(set().union(*(inclus for *_, inclus in resultats)))
    print(f"{len(resultats)} fichiers compilés pour Windows :", *(r[0] for r in resultats), sep="\n  ")
    print(f"{len(communs)} en-têtes de common/ qu'ils incluent :", *communs, sep="\n  ")
    for fichier, erreurs in echecs:
        print(f"\n== {fichier}\n{erreurs}")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
