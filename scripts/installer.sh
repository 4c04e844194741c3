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

# The Windows scripts (app/windows) are proven here under PowerShell 7 with
# Pester, both served by NuGet to the dotnet tool. A plain Debian machine has
# no dotnet: their tests are then skipped and say so.
VERSION_PWSH=7.6.9
VERSION_PESTER=5.7.1
installer_powershell() {
  if ! command -v dotnet >/dev/null 2>&1; then
    echo "installer.sh: dotnet absent: PowerShell $VERSION_PWSH and Pester are not installed; the tests of the Windows scripts will be skipped." >&2
    return 0
  fi
  export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
  outils="$HOME/.dotnet/tools"
  if ! command -v pwsh >/dev/null 2>&1 && [ ! -x "$outils/pwsh" ]; then
    dotnet tool install --global PowerShell --version "$VERSION_PWSH" >/dev/null ||
      echo "installer.sh: PowerShell $VERSION_PWSH could not be installed; the tests of the Windows scripts will be skipped." >&2
  fi
  if [ ! -f "$HOME/.nuget/packages/pester/$VERSION_PESTER/tools/Pester.psd1" ]; then
    # A throwaway project whose only use is to have NuGet fetch the package.
    projet=$(mktemp -d)
    cat >"$projet/pester.csproj" <<PROJET
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net$(dotnet --version | cut -d. -f1).0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Pester" Version="[$VERSION_PESTER]" /></ItemGroup>
</Project>
PROJET
    dotnet restore "$projet/pester.csproj" >/dev/null ||
      echo "installer.sh: Pester $VERSION_PESTER could not be fetched; the tests of the Windows scripts will be skipped." >&2
    rm -rf "$projet"
  fi
}
# Running Sorvane needs none of it.
[ "${1:-}" = execution ] || installer_powershell
