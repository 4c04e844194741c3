#!/usr/bin/env bash
# Installs, from Debian's archive, whatever is missing: what building and running
# need with "execution", and what the tests add besides otherwise.
set -euo pipefail
cd "$(dirname "$0")"
listes=(paquets-execution.txt)
[ "${1:-}" = execution ] || listes+=(paquets-debian.txt)
mapfile -t paquets < <(cat "${listes[@]}" | grep -v '^\s*\(#\|$\)')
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
