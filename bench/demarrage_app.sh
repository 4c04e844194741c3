#!/bin/bash
# Start-up cost of the desktop application, side by side with the smallest Qt
# Widgets window built the same way: time from launch to the window being
# mapped, and resident memory once idle for a second. Runs under Xvfb.
#
#   bench/demarrage_app.sh [application folder] [runs]
#   DERNIER=report.json bench/demarrage_app.sh ...   a stored last result too
#
# The application folder defaults to build/sorvane; fenetre_minimale is taken
# from beside it (SORVANE_BENCH=ON with bench/app added) or built on the spot.
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${1:-$racine/build/sorvane}
essais=${2:-10}
app=$dossier/sorvane_app
[ -x "$app" ] || { echo "introuvable : $app" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ] || [ -z "${SORVANE_SOUS_XVFB:-}" ]; then
  exec env SORVANE_SOUS_XVFB=1 xvfb-run -a -n "${SORVANE_ECRAN:-99}" -s "-screen 0 1280x1024x24" "$0" "$dossier" "$essais"
fi

minimale=$(find "$dossier/.." -name fenetre_minimale -type f -perm -u+x 2>/dev/null | head -1 || true)
if [ -z "$minimale" ]; then
  construction=$(mktemp -d)
  cmake -S "$racine/bench/app" -B "$construction" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$construction" >/dev/null
  minimale=$construction/fenetre_minimale
fi

# A fresh home and data folder: no stored report, no language file.
bac=$(mktemp -d)
trap 'rm -rf "$bac"' EXIT
export HOME=$bac/home XDG_DATA_HOME=$bac/donnees
mkdir -p "$HOME"
# With a report of the engine's as the stored last result, the window offers
# it, as it does from the second start on.
if [ -n "${DERNIER:-}" ]; then
  mkdir -p "$XDG_DATA_HOME/Sorvane/Rapports"
  cp "$DERNIER" "$XDG_DATA_HOME/Sorvane/Rapports/dernier.json"
fi

# Prints "<milliseconds to the window> <VmRSS kB>" for one run.
mesurer() {
  local programme=$1 titre=$2 debut fin pid rss rc
  shift 2
  debut=$(date +%s%N)
  "$programme" "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "^${titre}\$" >/dev/null 2>&1; do
    # A program that left before showing its window (something on this
    # machine ended it) would otherwise be waited for forever: the run is
    # taken again.
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null && rc=0 || rc=$?
      echo "$programme sorti ($rc) avant sa fenetre, essai repris" >&2
      mesurer "$programme" "$titre" "$@"
      return
    fi
    sleep 0.005
  done
  fin=$(date +%s%N)
  sleep 1
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(( (fin - debut) / 1000000 )) $rss"
}

mediane() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : int((v[NR/2]+v[NR/2+1])/2)}'; }

# One run of each first, so that both start from a warm disk cache.
mesurer "$minimale" "Sorvane minimale" >/dev/null
mesurer "$app" "Sorvane" >/dev/null

declare -A temps memoire
for i in $(seq "$essais"); do
  for nom in minimale texte app; do
    case $nom in
      minimale) r=$(mesurer "$minimale" "Sorvane minimale") ;;
      texte) r=$(mesurer "$minimale" "Sorvane minimale" "Faisons le point sur votre ordinateur") ;;
      app) r=$(mesurer "$app" "Sorvane") ;;
    esac
    temps[$nom]+="${r% *}"$'\n'
    memoire[$nom]+="${r#* }"$'\n'
  done
done

tm=$(printf '%s' "${temps[minimale]}" | mediane)
tt=$(printf '%s' "${temps[texte]}" | mediane)
ta=$(printf '%s' "${temps[app]}" | mediane)
mm=$(printf '%s' "${memoire[minimale]}" | mediane)
mt=$(printf '%s' "${memoire[texte]}" | mediane)
ma=$(printf '%s' "${memoire[app]}" | mediane)
printf 'medianes sur %d essais\n' "$essais"
printf '%-26s %12s %14s\n' "" "fenetre (ms)" "VmRSS (Mo)"
printf '%-26s %12d %14.1f\n' "fenetre_minimale (vide)" "$tm" "$(echo "$mm / 1024" | bc -l)"
printf '%-26s %12d %14.1f\n' "fenetre_minimale (texte)" "$tt" "$(echo "$mt / 1024" | bc -l)"
printf '%-26s %12d %14.1f\n' "sorvane_app" "$ta" "$(echo "$ma / 1024" | bc -l)"
printf 'rapport de demarrage : %.2f contre la fenetre vide, %.2f contre la fenetre avec texte (objectif <= 1.2)\n' \
  "$(echo "$ta / $tm" | bc -l)" "$(echo "$ta / $tt" | bc -l)"
printf 'memoire au repos : %.1f Mo (objectif <= 33)\n' "$(echo "$ma / 1024" | bc -l)"
