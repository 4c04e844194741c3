#!/usr/bin/env bash
# Runs one Pester file of the Windows scripts under PowerShell 7:
#   lancer.sh FICHIER.Tests.ps1
# Exits 77 (skipped) with the reason where pwsh or Pester is missing: both come
# from NuGet through dotnet (scripts/installer.sh), which a plain Debian
# machine does not have.
set -euo pipefail
pwsh_=$(command -v pwsh || true)
[ -n "$pwsh_" ] || { [ -x "$HOME/.dotnet/tools/pwsh" ] && pwsh_="$HOME/.dotnet/tools/pwsh"; } || true
if [ -z "$pwsh_" ]; then
  echo "skipped: pwsh (PowerShell 7) is not installed; scripts/installer.sh installs it where dotnet is present"
  exit 77
fi
pester=$(ls -1d "$HOME"/.nuget/packages/pester/5.*/tools/Pester.psd1 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$pester" ]; then
  echo "skipped: Pester 5 is not installed; scripts/installer.sh fetches it from NuGet where dotnet is present"
  exit 77
fi
# The tests start the scripts in a child PowerShell of their own.
export SORVANE_PWSH="$pwsh_"
exec "$pwsh_" -NoProfile -NonInteractive -File "$(dirname "$0")/lancer_pester.ps1" -Pester "$pester" -Fichier "$1"
