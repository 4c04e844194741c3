#!/usr/bin/env bash
# The AppStream screenshot: the results screen of a real analysis of this computer,
# in English, under Xvfb in a sandboxed home.
#
#   scripts/capture_appstream.sh [application folder]
#
# Starts the application, runs an analysis from its analyse button and writes
# paquet/captures/resultat.png once the result is shown. Needs xvfb-run, xdotool and
# ImageMagick's import (installed by scripts/installer.sh).
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=$(realpath -m "${1:-$racine/build/sorvane}")
[ -x "$dossier/sorvane_app" ] || { echo "introuvable : $dossier/sorvane_app" >&2; exit 1; }

if [ -z "${SORVANE_SOUS_XVFB:-}" ]; then
  exec env SORVANE_SOUS_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$dossier"
fi

bac=$(mktemp -d)
trap 'rm -rf "$bac"' EXIT
export HOME=$bac/home XDG_DATA_HOME=$bac/donnees XDG_CONFIG_HOME=$bac/config
mkdir -p "$XDG_CONFIG_HOME/sorvane"
printf '{"langue": "en"}' >"$XDG_CONFIG_HOME/sorvane/langue.json"

"$dossier/sorvane_app" >/dev/null 2>&1 &
pid=$!
fenetre=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sorvane$' | head -1)
sleep 1
# The analyse button has the focus.
xdotool windowfocus --sync "$fenetre" 2>/dev/null || true
xdotool key --window "$fenetre" space
for _ in $(seq 1 400); do
  [ -f "$XDG_DATA_HOME/Sorvane/dernier_scan.json" ] && break
  sleep 0.5
done
[ -f "$XDG_DATA_HOME/Sorvane/dernier_scan.json" ] || { echo "pas de résultat" >&2; kill "$pid"; exit 1; }
# The cards fade in.
sleep 3
mkdir -p "$racine/paquet/captures"
import -window "$fenetre" "$racine/paquet/captures/resultat.png"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "$racine/paquet/captures/resultat.png"
