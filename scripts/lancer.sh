#!/usr/bin/env bash
# Sets up what running needs, builds the programs alone (the tests are
# scripts/tester.sh's) and runs Sorvane on this computer, saying which step it
# is in: a first start builds for a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
dossier=build-lancer
journal="$dossier/construction.log"

etape() { printf '[%s/4] %s\n' "$1" "$2" >&2; }
echec() {
  [ -t 2 ] && echo >&2
  tail -n 40 "$journal" >&2
  echo "Échec : le détail complet est dans $journal" >&2
  exit 1
}
# The build's own lines go to the log; the terminal gets its percentage, in place
# on a terminal, every ten percent otherwise.
progression() {
  local ligne pour_cent dernier=-1
  while IFS= read -r ligne; do
    printf '%s\n' "$ligne" >>"$journal"
    if [[ $ligne =~ ^\[\ *([0-9]+)%\] ]]; then
      pour_cent=${BASH_REMATCH[1]}
    elif [[ $ligne =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      pour_cent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
    else
      continue
    fi
    if [ -t 2 ]; then
      ((pour_cent == dernier)) || printf '\r      %3d %%' "$pour_cent" >&2
    elif ((pour_cent / 10 != dernier / 10)); then
      printf '      %3d %%\n' "$pour_cent" >&2
    fi
    dernier=$pour_cent
  done
  [ -t 2 ] && echo >&2
  return 0
}

etape 1 "Installation des paquets manquants…"
bash scripts/installer.sh execution
mkdir -p "$dossier"
etape 2 "Configuration…"
cmake --preset lancer >"$journal" 2>&1 || echec
etape 3 "Construction des programmes…"
cmake --build --preset lancer -j"$(nproc)" 2>&1 | progression || echec
etape 4 "Démarrage…"

programmes="$dossier/sorvane"
if [ -x "$programmes/sorvane_app" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$programmes/sorvane_app" "$@"
fi
if [ -x "$programmes/sorvane_app" ]; then
  echo "Pas d'affichage graphique ici : l'analyse se fait dans le terminal." >&2
fi
exec "$programmes/sorvane_linux" "$@"
