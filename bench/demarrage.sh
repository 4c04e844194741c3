#!/usr/bin/env bash
# The autostart window on a session of many entries (100000 by default): the
# time the window takes to open, the time until its list shows, the longest
# scrolling step and the peak memory.
#
#   bench/demarrage.sh [number of entries] [bench build folder]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
construction=$(realpath -m "${2:-$racine/build-bench}")
programme=$construction/sorvane/fenetre_demarrage_entrees
[ -x "$programme" ] || cmake --build "$construction" --target fenetre_demarrage_entrees
"$programme" "${1:-100000}"
