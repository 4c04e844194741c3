#!/usr/bin/env bash
# Runs a command on an X server of its own, at 1280 × 720, with Qt drawing
# through it:
#
#   sur_xvfb.sh COMMAND [ARGUMENTS...]
#
# Exits 77 (skipped) without Xvfb.
set -uo pipefail

command -v Xvfb >/dev/null || { echo "Xvfb absent"; exit 77; }
bac=$(mktemp -d /tmp/sur-xvfb-XXXXXX)
serveur=""
trap '[ -n "$serveur" ] && kill "$serveur" 2>/dev/null; rm -rf "$bac"' EXIT
mkfifo "$bac/affichage"
# The server picks a free display number: suites run side by side never meet.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$bac/affichage" 2>/dev/null &
serveur=$!
read -r -t 20 ecran <"$bac/affichage" || { echo "Xvfb ne démarre pas"; exit 77; }
export DISPLAY=:$ecran QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
