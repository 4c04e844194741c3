#!/usr/bin/env bash
# Every window on the two most common laptop screens, 1280 × 720 and
# 1366 × 768, each with a 32-pixel panel on top (_NET_WORKAREA, as a desktop's
# panel sets it), on an X server of the test's own: essai_ecrans checks that
# each lies wholly inside the room left and is not clipped.
#
#   ecrans_xvfb.sh ESSAI_ECRANS SOURCES [folder for pictures]
#
# Exits 77 (skipped) without Xvfb or xprop.
set -uo pipefail

essai=$1
sources=$2
photos=${3:-}
command -v Xvfb >/dev/null && command -v xprop >/dev/null || { echo "Xvfb ou xprop absent"; exit 77; }
bac=$(mktemp -d /tmp/ecrans-xvfb-XXXXXX)
serveur=""
trap '[ -n "$serveur" ] && kill "$serveur" 2>/dev/null; rm -rf "$bac"' EXIT

# The laptop scenario of the engine's end-to-end tests, as a stored result.
export HOME=$bac/home XDG_DATA_HOME=$bac/donnees XDG_CONFIG_HOME=$bac/config SORVANE_RACINE=$bac/systeme
unset XDG_CONFIG_DIRS AT_SPI_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$SORVANE_RACINE" "$XDG_DATA_HOME/Sorvane/Rapports"
sed -e 's/<HOTE>/atelier/; s/<COEURS>/4/; s/<AGE>/4.2/; s/<ADMIN>/false/' \
  -e 's/<PCT>/7.0/; s/<GO>/16.4/; s/<DATE>/2026-12-14T08:03:12/g' \
  "$sources/tests/engine/bout_en_bout/attendus/portable-fr.json" >"$XDG_DATA_HOME/Sorvane/Rapports/dernier.json"
printf 'rapport\n' >"$XDG_DATA_HOME/Sorvane/Rapports/Diagnostic-atelier-2026-12-14_0803.txt"

echec=0
for taille in 1280x720 1366x768; do
  largeur=${taille%x*}
  hauteur=${taille#*x}
  fifo=$bac/affichage-$taille
  mkfifo "$fifo"
  # -noreset: the server would forget the work area when xprop leaves.
  Xvfb -displayfd 3 -noreset -screen 0 "${taille}x24" -nolisten tcp 3>"$fifo" 2>/dev/null &
  serveur=$!
  read -r -t 20 ecran <"$fifo" || { echo "Xvfb ne démarre pas"; exit 77; }
  export DISPLAY=:$ecran QT_QPA_PLATFORM=xcb
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 32, $largeur, $((hauteur - 32))"
  echo "== $taille, panneau de 32 pixels en haut"
  "$essai" ${photos:+"$photos"} || echec=1
  kill "$serveur"
  wait "$serveur" 2>/dev/null
  serveur=""
done
exit $echec
