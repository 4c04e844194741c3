#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a user gets it:
# lintian on the package, then the package unpacked into a scratch root, where the
# engine runs an analysis and the application, started through its desktop
# entry's Exec line under Xvfb in a sandboxed home, shows its window with its
# icon, runs an analysis and keeps its files where they belong when the
# application folder cannot be written to.
#
#   verifier_paquet.sh BUILD
set -euo pipefail

construction=$(realpath "$1")
ici=$(dirname "$(realpath "$0")")
ID=com.kestrova.Sorvane

echec() { echo "ÉCHEC : $*" >&2; exit 1; }

bac=$(mktemp -d /tmp/sorvane-paquet.XXXXXX)
chmod 755 "$bac"
trap 'chmod -R u+w "$bac"; rm -rf "$bac"' EXIT

# -- The package.
cpack --config "$construction/CPackConfig.cmake" -B "$bac/cpack" >"$bac/cpack.log" 2>&1 ||
  { cat "$bac/cpack.log"; echec "cpack"; }
deb=$(find "$bac/cpack" -maxdepth 1 -name 'sorvane_*.deb' | head -1)
[ -n "$deb" ] || echec "aucun paquet dans $bac/cpack"
echo "paquet : $(basename "$deb")"

controle=$(dpkg-deb -f "$deb")
echo "$controle"
# Recommended, never required: the analysis and the application run without them.
for paquet in smartmontools pkexec power-profiles-daemon xdg-utils linux-cpupower; do
  grep -q "^Recommends:.*\b$paquet\b" <<<"$controle" || echec "$paquet manque aux recommandations"
  if grep -q "^Depends:.*\b$paquet\b" <<<"$controle"; then echec "$paquet est exigé"; fi
done
# Only suggested: dpkg checks the packages' files itself, debsums is its fallback
# where it cannot, and a recommended package is installed by default.
grep -q '^Suggests:.*\bdebsums\b' <<<"$controle" || echec "debsums manque aux suggestions"
if grep -q '^\(Depends\|Recommends\):.*\bdebsums\b' <<<"$controle"; then echec "debsums est plus que suggéré"; fi
# Computed from the programs' libraries.
grep -q '^Depends:.*libqt6widgets6' <<<"$controle" || echec "dépendances non calculées"
# Named by hand beside them: no library needs Qt's translations.
grep -q '^Depends:.*qt6-translations-l10n' <<<"$controle" || echec "traductions de Qt absentes des dépendances"

# No error nor warning. What remains below them is explained here:
# - executable-in-usr-lib, image-file-in-usr-lib: the application folder keeps
#   the engine, the watcher, the helper and the images beside the application,
#   which finds them there; /usr/bin holds links to the two commands.
# - spelling-error-in-binary: French words taken for English typos.
# - binary-has-unneeded-section .comment: CPack strips the symbols only.
# - hardening-no-fortify-functions: the package is the tested build.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || echec "lintian"

# -- The package unpacked into a scratch root.
racine=$bac/racine
dpkg-deb -x "$deb" "$racine"
dossier_application=$racine/usr/lib/sorvane
for f in sorvane_app sorvane_linux sorvane_limite_cpu Surveillance-Linux; do
  [ -x "$dossier_application/$f" ] || echec "$f manque dans /usr/lib/sorvane"
done
for f in icone.png icone.ico; do [ -f "$dossier_application/$f" ] || echec "$f manque"; done
for lien in sorvane:sorvane_app sorvane_linux:sorvane_linux; do
  [ "$(realpath "$racine/usr/bin/${lien%%:*}")" = "$dossier_application/${lien#*:}" ] ||
    echec "/usr/bin/${lien%%:*} ne mène pas à /usr/lib/sorvane/${lien#*:}"
done
for taille in 16 24 32 48 64 128 256; do
  icone=$racine/usr/share/icons/hicolor/${taille}x$taille/apps/$ID.png
  [ "$(file -b "$icone" | grep -o '[0-9]* x [0-9]*')" = "$taille x $taille" ] || echec "icône $taille"
done
[ -f "$racine/usr/share/icons/hicolor/scalable/apps/$ID.svg" ] || echec "icône vectorielle"
grep -q "/usr/lib/sorvane/sorvane_limite_cpu<" "$racine/usr/share/polkit-1/actions/$ID.policy" ||
  echec "la règle pkexec ne nomme pas l'aide installée"
# Run as root, the helper hears of no fixture tree: that is its tests' build only.
if grep -q SORVANE_RACINE "$dossier_application/sorvane_limite_cpu"; then echec "l'aide installée lit SORVANE_RACINE"; fi
entree=$racine/usr/share/applications/$ID.desktop
desktop-file-validate "$entree"
appstreamcli validate --no-net "$racine/usr/share/metainfo/$ID.metainfo.xml"

# An installed application folder belongs to root and cannot be written to: as
# root, the rest runs as nobody; otherwise the folder is made read-only.
chmod -R a-w "$racine/usr"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$bac"
  chown -R root "$racine"
  setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env PATH="$PATH" bash "$ici/lancer_paquet.sh" "$racine" "$bac/essai"
else
  bash "$ici/lancer_paquet.sh" "$racine" "$bac/essai"
fi
