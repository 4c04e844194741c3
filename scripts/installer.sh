#!/usr/bin/env bash
# Installs, from Debian's archive, whatever of the build's needs is missing.
set -euo pipefail
cd "$(dirname "$0")"
mapfile -t paquets < <(grep -v '^\s*\(#\|$\)' paquets-debian.txt)
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if ((${#manquants[@]})); then
  sudo_=""
  [ "$(id -u)" -eq 0 ] || sudo_="sudo"
  $sudo_ apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -q --no-install-recommends "${manquants[@]}"
fi
