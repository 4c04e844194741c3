#!/bin/sh
# The emptying of a home trash of many files against `rm -rf` of the same
# entries, in one hyperfine run. Before each run the trash is filled again as a
# file manager leaves it: the entries in files/ (here folders of small files),
# one restore record each in info/.
#
#   bench/corbeille.sh [PROGRAMME]   (default: build-bench/sorvane/vider_corbeille)
#   NB_FICHIERS=100000 bench/corbeille.sh
#   RUNS=20 bench/corbeille.sh               (runs of each, 10 by default)
set -eu

ici=$(cd "$(dirname "$0")" && pwd)
programme=${1:-"$ici/../build-bench/sorvane/vider_corbeille"}
programme=$(cd "$(dirname "$programme")" && pwd)/$(basename "$programme")
nb=${NB_FICHIERS:-20000}

for outil in hyperfine python3; do
  command -v "$outil" >/dev/null 2>&1 || { echo "outil manquant : $outil" >&2; exit 1; }
done
[ -x "$programme" ] || { echo "programme introuvable : $programme" >&2; exit 1; }

bac=$(mktemp -d)
trap 'rm -rf "$bac"' EXIT
remplir="$bac/remplir.py"
cat >"$remplir" <<'PY'
import os, sys
corbeille, nb = sys.argv[1], int(sys.argv[2])
# 200 entries of nb/200 files each, as a trash of thrown-away projects.
for e in range(200):
    entree = os.path.join(corbeille, "files", f"projet-{e:03d}")
    os.makedirs(entree, exist_ok=True)
    for j in range(nb // 200):
        with open(os.path.join(entree, f"f{j:04d}"), "wb") as f:
            f.write(b"x" * 100)
    os.makedirs(os.path.join(corbeille, "info"), exist_ok=True)
    with open(os.path.join(corbeille, "info", f"projet-{e:03d}.trashinfo"), "w") as f:
        f.write(f"[Trash Info]\nPath=/tmp/projet-{e:03d}\nDeletionDate=2026-01-02T03:04:05\n")
PY
corbeille="$bac/donnees/Trash"
hyperfine --runs "${RUNS:-10}" -N --export-json "$bac/resultats.json" \
  --prepare "python3 $remplir $corbeille $nb" \
  -n vider_corbeille "env XDG_DATA_HOME=$bac/donnees $programme" \
  -n "rm -rf" "rm -rf $corbeille/files $corbeille/info"
python3 "$ici/medianes.py" "$bac/resultats.json"
