#!/usr/bin/env bash
# Builds Sorvane's Debian package (installs what is missing, builds without the
# tests into build-paquet/, then packs) and prints the package's path. Install it
# with: sudo apt install ./<that path>
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer.sh
cmake --preset paquet >/dev/null
cmake --build --preset paquet -j"$(nproc)"
rm -f build-paquet/paquets/sorvane_*.deb
cpack --preset paquet >/dev/null
realpath build-paquet/paquets/sorvane_*.deb
