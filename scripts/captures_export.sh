#!/usr/bin/env bash
# The PDF report as a client receives it, after real analyses of this
# computer, under Xvfb in a sandboxed home: a first analysis and its export,
# then a second analysis in the same window and its export with the
# before/after comparison. The PDFs' pages are turned into PNG, beside the
# pictures of the client dialog, the settings dialog, the messages and the
# detailed report window.
#
#   scripts/captures_export.sh [output folder] [fr|en] [logo image]
#
# Needs the targets sorvane_linux and apercu_export built in build/, xvfb-run
# and pdftoppm (installed by scripts/installer.sh). Each analysis takes about
# a minute.
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
sortie=$(realpath -m "${1:-/tmp/sorvane-export}")
langue=${2:-fr}
logo=${3:-}
apercu=$racine/build/tests/app/interface/apercu_export
moteur=$racine/build/sorvane/sorvane_linux
for programme in "$apercu" "$moteur"; do
  [ -x "$programme" ] || { echo "introuvable : $programme" >&2; exit 1; }
done
[ -z "$logo" ] || logo=$(realpath "$logo")
mkdir -p "$sortie"

bac=$(mktemp -d)
trap 'rm -rf "$bac"' EXIT
export HOME=$bac/home XDG_DATA_HOME=$bac/donnees XDG_CONFIG_HOME=$bac/config
mkdir -p "$HOME" "$bac/application"
cp "$moteur" "$bac/application/"
# The repairer's settings, as the settings dialog writes them.
printf '{\n  "nom_entreprise": "Atelier Dupont — Dépannage",\n  "chemin_logo": "%s"\n}' "$logo" \
  >"$bac/application/parametres_pro.json"

xvfb-run -a -s "-screen 0 1280x1024x24" "$apercu" "$bac/application" "$sortie" "$langue"
for pdf in "$sortie"/rapport-*.pdf; do
  pdftoppm -r 80 -png "$pdf" "${pdf%.pdf}-page"
  printf '%s : %s octets, %s page(s)\n' "$(basename "$pdf")" "$(stat -c %s "$pdf")" \
    "$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')"
done
ls "$sortie"
