#!/usr/bin/env python3
"""Fails when an include runs against the layers of the source tree.

    verifier_couches.py SOURCES

The product folders are layers; a folder may include its own files and those of
the folders below it, never above nor beside, and only through a target link
that its CMakeLists.txt states (directly or through a linked target). The
engine and the shared knowledge stay free of Qt, and nothing anywhere climbs
with "../".
"""

import os
import re
import sys

# Lowest first. Folders of one rank are siblings and never include each other.
COUCHES = [
    ["common"],
    ["engine"],
    ["app/bridge"],
    ["app/actions"],
    ["app/cleaning", "app/monitoring", "app/export"],
    ["app/interface", "app/windows"],
    ["app"],  # the entry point, app/*.cpp
]
RANG = {dossier: rang for rang, groupe in enumerate(COUCHES) for dossier in groupe}
SANS_QT = {"common", "engine"}
# Where "x/y.h" is looked for, after the including file's own folder.
RACINES = ["", "app"]

INCLUSION = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CIBLE = re.compile(r'\badd_(?:library|executable)\(\s*([A-Za-z0-9_]+)')
LIENS = re.compile(r'\btarget_link_libraries\(\s*([A-Za-z0-9_]+)([^)]*)\)', re.S)
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")


def dossier_produit(chemin_relatif):
    """The product folder a file belongs to, or None outside the product."""
    parties = chemin_relatif.split("/")
    if parties[0] in ("common", "engine"):
        return parties[0]
    if parties[0] == "app":
        if len(parties) == 2:
            return "app"
        candidat = "app/" + parties[1]
        return candidat if candidat in RANG else None
    return None


def cibles_et_liens(sources):
    """folder -> its targets; target -> the project targets it links."""
    cibles, liens = {}, {}
    for dossier in RANG:
        chemin = os.path.join(sources, dossier, "CMakeLists.txt")
        if not os.path.isfile(chemin):
            continue
        texte = re.sub(r"#[^\n]*", "", open(chemin, encoding="utf-8").read())
        cibles[dossier] = CIBLE.findall(texte)
        for cible, reste in LIENS.findall(texte):
            liens.setdefault(cible, set()).update(re.findall(r"\bsorvane_[A-Za-z0-9_]+", reste))
    return cibles, liens


def fermeture(cible, liens):
    vues, pile = set(), [cible]
    while pile:
        c = pile.pop()
        for suivante in liens.get(c, ()):
            if suivante not in vues:
                vues.add(suivante)
                pile.append(suivante)
    return vues


def resoudre(sources, fichier, inclus):
    """The product folder of a quoted include, or None for a header outside it."""
    propre = os.path.join(os.path.dirname(fichier), inclus)
    if os.path.isfile(propre):
        return dossier_produit(os.path.relpath(propre, sources).replace(os.sep, "/"))
    for racine in RACINES:
        candidat = os.path.join(sources, racine, inclus)
        if os.path.isfile(candidat):
            return dossier_produit(os.path.relpath(candidat, sources).replace(os.sep, "/"))
    return None


def fichiers(sources):
    for dossier in ("common", "engine", "app", "tests", "bench"):
        for base, sous_dossiers, noms in os.walk(os.path.join(sources, dossier)):
            sous_dossiers[:] = [d for d in sous_dossiers if not d.startswith(".")]
            for nom in noms:
                if nom.endswith(EXTENSIONS):
                    yield os.path.join(base, nom)


def verifier(sources):
    cibles, liens = cibles_et_liens(sources)
    erreurs = []
    for fichier in fichiers(sources):
        relatif = os.path.relpath(fichier, sources).replace(os.sep, "/")
        dossier = dossier_produit(relatif)
        texte = open(fichier, encoding="utf-8", errors="replace").read()
        for numero, (forme, inclus) in (
                (texte.count("\n", 0, m.start()) + 1, m.groups()) for m in INCLUSION.finditer(texte)):
            fermeture_forme = ">" if forme == "<" else '"'
            ou = f"{relatif}:{numero}: #include {forme}{inclus}{fermeture_forme}"
            if "../" in inclus or inclus.startswith(".."):
                erreurs.append(f"{ou}: climbs out of its folder")
            if dossier is None:
                continue
            if dossier in SANS_QT and forme == "<" and re.match(r"Q[A-Za-z]", inclus):
                erreurs.append(f"{ou}: {dossier}/ must not use Qt")
                continue
            if forme != '"':
                continue
            autre = resoudre(sources, fichier, inclus)
            if autre is None or autre == dossier:
                continue
            if RANG[autre] >= RANG[dossier]:
                sens = "sideways" if RANG[autre] == RANG[dossier] else "upward"
                erreurs.append(f"{ou}: {dossier}/ includes {autre}/ ({sens})")
                continue
            atteintes = set()
            for cible in cibles.get(dossier, []):
                atteintes |= fermeture(cible, liens)
            if not set(cibles.get(autre, [])) & atteintes:
                erreurs.append(f"{ou}: {dossier}/ includes {autre}/ without linking its target")
    return erreurs


def main():
    sources = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    erreurs = verifier(sources)
    for erreur in erreurs:
        print(erreur)
    if erreurs:
        print(f"{len(erreurs)} include(s) against the layers")
        return 1
    print("layers respected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
