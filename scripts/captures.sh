#!/usr/bin/env bash
# Screenshots of the application as a user sees it, under Xvfb, in a sandboxed
# home: the idle screen, then the result of a stored report (the laptop scenario
# of the engine's end-to-end tests), in French and in English.
#
#   scripts/captures.sh [output folder] [application folder]
#
# Writes repos-fr.png, resultat-fr.png, resultat-bas-fr.png, repos-surveillance-fr.png
# (monitoring switched on) and the same in English. Needs xvfb-run, xdotool and ImageMagick's import (installed by
# scripts/installer.sh).
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
sortie=$(realpath -m "${1:-/tmp/sorvane-captures}")
dossier=$(realpath -m "${2:-$racine/build/sorvane}")
[ -x "$dossier/sorvane_app" ] || { echo "introuvable : $dossier/sorvane_app" >&2; exit 1; }
mkdir -p "$sortie"

if [ -z "${SORVANE_SOUS_XVFB:-}" ]; then
  exec env SORVANE_SOUS_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$sortie" "$dossier"
fi

bac=$(mktemp -d)
trap 'rm -rf "$bac"' EXIT

# The window whose title is exactly "Sorvane", once it is shown.
attendre_fenetre() {
  local id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^Sorvane$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}

capturer() {
  local langue=$1 fenetre pid
  export HOME=$bac/$langue/home XDG_DATA_HOME=$bac/$langue/donnees XDG_CONFIG_HOME=$bac/$langue/config
  mkdir -p "$XDG_CONFIG_HOME/sorvane" "$XDG_DATA_HOME/Sorvane/Rapports"
  printf '{"langue": "%s"}' "$langue" >"$XDG_CONFIG_HOME/sorvane/langue.json"
  # The golden file masks what changes from run to run; any plausible value does here.
  sed -e 's/<HOTE>/atelier/; s/<COEURS>/4/; s/<AGE>/4.2/; s/<ADMIN>/false/' \
    -e 's/<PCT>/7.0/; s/<GO>/16.4/; s/<DATE>/2026-12-14T08:03:12/g' \
    "$racine/tests/engine/bout_en_bout/attendus/portable-$langue.json" \
    >"$XDG_DATA_HOME/Sorvane/Rapports/dernier.json"

  "$dossier/sorvane_app" >/dev/null 2>&1 &
  pid=$!
  fenetre=$(attendre_fenetre)
  [ -n "$fenetre" ] || { echo "la fenêtre ne s'est pas montrée" >&2; kill "$pid"; return 1; }
  sleep 1
  import -window "$fenetre" "$sortie/repos-$langue.png"

  # The "last report" button comes right after the analyse button.
  xdotool windowactivate --sync "$fenetre" 2>/dev/null || xdotool windowfocus "$fenetre"
  xdotool key --window "$fenetre" Tab space
  sleep 2
  import -window "$fenetre" "$sortie/resultat-$langue.png"
  xdotool key --window "$fenetre" End
  sleep 0.5
  import -window "$fenetre" "$sortie/resultat-bas-$langue.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  # Monitoring on: a service manager that says the timer is active.
  PATH="$bac/outils:$PATH" "$dossier/sorvane_app" >/dev/null 2>&1 &
  pid=$!
  fenetre=$(attendre_fenetre)
  [ -n "$fenetre" ] || { echo "la fenêtre ne s'est pas montrée" >&2; kill "$pid"; return 1; }
  sleep 1
  import -window "$fenetre" "$sortie/repos-surveillance-$langue.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

mkdir -p "$bac/outils"
printf '#!/bin/sh\ncase " $* " in *" is-active "*) echo active;; esac\nexit 0\n' >"$bac/outils/systemctl"
chmod +x "$bac/outils/systemctl"

capturer fr
capturer en
ls "$sortie"
