#!/bin/sh
# The large-items scan against `du -sb` over the same five personal folders of a
# made-up home, in one hyperfine run. The home holds about 150,000 files in
# nested folders (sizes are holes: the tree takes little room), with a few hard
# links and links; it is built once and kept for the next runs.
#
#   bench/gros_elements.sh [PROGRAMME]   (default: build-bench/sorvane/analyse_gros_elements)
#   NB_FICHIERS=300000 ARBRE=/var/tmp/arbre bench/gros_elements.sh
set -eu

ici=$(cd "$(dirname "$0")" && pwd)
programme=${1:-"$ici/../build-bench/sorvane/analyse_gros_elements"}
programme=$(cd "$(dirname "$programme")" && pwd)/$(basename "$programme")
nb=${NB_FICHIERS:-150000}
arbre=${ARBRE:-/tmp/sorvane-bench-home-$nb}

for outil in hyperfine du python3; do
  command -v "$outil" >/dev/null 2>&1 || { echo "outil manquant : $outil" >&2; exit 1; }
done
[ -x "$programme" ] || { echo "programme introuvable : $programme" >&2; exit 1; }

if [ ! -f "$arbre/.fait" ]; then
  rm -rf "$arbre"
  python3 - "$arbre" "$nb" <<'PY'
import os, random, sys
racine, nb = sys.argv[1], int(sys.argv[2])
random.seed(11)
dossiers = ["Downloads", "Desktop", "Documents", "Pictures", "Videos"]
# Per folder: 10 entries of 6 sub-folders of 5 sub-sub-folders, files spread
# over them, about 80 to a folder as in a real home.
par_dossier = nb // len(dossiers)
feuilles = [(d, a, b, c) for d in dossiers for a in range(10) for b in range(6) for c in range(5)]
fait = 0
for i, (d, a, b, c) in enumerate(feuilles):
    chemin = os.path.join(racine, d, f"projet {a:02d}", f"annee-{b}", f"lot{c}")
    os.makedirs(chemin, exist_ok=True)
    n = par_dossier // 300 + (1 if i % 300 < par_dossier % 300 else 0)
    for j in range(n):
        f = os.path.join(chemin, f"fichier-{j:03d}.dat")
        with open(f, "wb") as sortie:
            sortie.truncate(random.choice([0, 512, 4096, 70000, 2_000_000, 90_000_000]))
        if j % 97 == 0:
            os.link(f, f + ".lien-dur")
        if j % 113 == 0:
            os.symlink(f, f + ".raccourci")
        fait += 1
open(os.path.join(racine, ".fait"), "w").write(f"{fait}\n")
print(f"arbre : {fait} fichiers sous {racine}")
PY
fi
echo "fichiers : $(find "$arbre" -type f | wc -l), dossiers : $(find "$arbre" -type d | wc -l)"

cd "$arbre"
resultats=$(mktemp)
trap 'rm -f "$resultats"' EXIT
hyperfine --warmup 3 --min-runs 20 -N --export-json "$resultats" \
  -n analyse "env HOME=$arbre $programme" \
  -n "du -sb" "env HOME=$arbre du -sb $arbre/Downloads $arbre/Desktop $arbre/Documents $arbre/Pictures $arbre/Videos"
python3 "$ici/medianes.py" "$resultats"
