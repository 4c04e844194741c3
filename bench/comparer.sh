#!/bin/sh
# The engine's whole run (no sampling wait, none of its commands on PATH) against
# `ps` listing the same processes, in one hyperfine run; then the peak memory of each.
#
#   bench/comparer.sh [MOTEUR]      (default: build-bench/sorvane/sorvane_linux_sans_outils)
set -eu

ici=$(cd "$(dirname "$0")" && pwd)
# The shipped engine takes its commands from the system's folders whatever the
# PATH: this build looks for them on the PATH only, and so finds none.
moteur=${1:-"$ici/../build-bench/sorvane/sorvane_linux_sans_outils"}
moteur=$(cd "$(dirname "$moteur")" && pwd)/$(basename "$moteur")
nb_dormeurs=${NB_DORMEURS:-300}

for outil in hyperfine ps /usr/bin/time; do
  command -v "$outil" >/dev/null 2>&1 || { echo "outil manquant : $outil" >&2; exit 1; }
done
[ -x "$moteur" ] || { echo "moteur introuvable : $moteur" >&2; exit 1; }

travail=$(mktemp -d)
dormeurs=""
nettoyer() {
  # shellcheck disable=SC2086
  [ -n "$dormeurs" ] && kill $dormeurs 2>/dev/null || true
  rm -rf "$travail"
}
trap nettoyer EXIT INT TERM

# A process table of a busy desktop: a few hundred sleeping programs.
i=0
while [ "$i" -lt "$nb_dormeurs" ]; do
  sleep 3600 &
  dormeurs="$dormeurs $!"
  i=$((i + 1))
done
echo "processus sur la machine : $(ls -d /proc/[0-9]* | wc -l)"

# Both sides run with an empty PATH folder: the engine then finds none of its
# commands (journalctl, smartctl, debsums...) and measures only its own reading.
mkdir "$travail/path" "$travail/sortie"
ps=$(command -v ps)
hyperfine=$(command -v hyperfine)

PATH="$travail/path" "$hyperfine" --warmup 5 --min-runs 50 -N \
  --export-markdown "$travail/resultats.md" \
  -n moteur "$moteur --duree-echantillon 0 --sans-pause --dossier-sortie $travail/sortie" \
  -n ps "$ps -eo pid,comm,utime,stime"
cat "$travail/resultats.md"

pic() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p' | tail -1
}
echo
echo "pic de memoire (RSS max) :"
echo "  moteur : $(pic /usr/bin/env PATH="$travail/path" "$moteur" --duree-echantillon 0 --sans-pause \
  --dossier-sortie "$travail/sortie") Ko"
echo "  ps     : $(pic "$ps" -eo pid,comm,utime,stime) Ko"
