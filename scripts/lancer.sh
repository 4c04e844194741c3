#!/usr/bin/env bash
# Sets up what is missing, builds, and runs Sorvane on this computer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer.sh
bash scripts/construire.sh default
dossier=build/sorvane
if [ -x "$dossier/sorvane_app" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$dossier/sorvane_app" "$@"
fi
if [ -x "$dossier/sorvane_app" ]; then
  echo "Pas d'affichage graphique ici : l'analyse se fait dans le terminal." >&2
fi
exec "$dossier/sorvane_linux" "$@"
