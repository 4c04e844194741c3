#!/usr/bin/env bash
# Screenshots of the autostart and processor-limit windows under Xvfb, on the
# sample session of tests/app/interface/apercu_fenetres.cpp, in French and in
# English.
#
#   scripts/captures_fenetres.sh [output folder] [build folder]
#
# Writes demarrage-fr.png, limite-fr.png, limite-active-fr.png,
# limite-inchangee-fr.png (100 % applied with no limit in force: the notice over
# the window) and the same in English. Builds the preview program when it is missing. Needs xvfb-run,
# xdotool and ImageMagick's import (installed by scripts/installer.sh).
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
sortie=$(realpath -m "${1:-/tmp/sorvane-captures}")
construction=$(realpath -m "${2:-$racine/build}")
apercu="$construction/tests/app/interface/apercu_fenetres"
[ -x "$apercu" ] || cmake --build "$construction" -j2 --target apercu_fenetres
mkdir -p "$sortie"

if [ -z "${SORVANE_SOUS_XVFB:-}" ]; then
  exec env SORVANE_SOUS_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$sortie" "$construction"
fi

capturer() {
  local quoi=$1 langue=$2 pid id=""
  "$apercu" "$quoi" "$langue" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || { echo "la fenêtre $quoi ne s'est pas montrée" >&2; kill "$pid" 2>/dev/null || true; return 1; }
  sleep 1
  if [ "$quoi" = limite-inchangee ]; then
    # The notice is a window of its own, over the first: the screen, cut to both.
    sleep 1
    import -window root -trim +repage "$sortie/$quoi-$langue.png"
  else
    import -window "$id" "$sortie/$quoi-$langue.png"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for langue in fr en; do
  for quoi in demarrage limite limite-active limite-inchangee; do capturer "$quoi" "$langue"; done
done
ls "$sortie"
