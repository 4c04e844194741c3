#!/usr/bin/env bash
# Builds the Windows application and lays it out as a Windows user receives it,
# ready to be run under Wine.
#   usage: windows.sh DOSSIER CATALOGUE
# DOSSIER receives construction/ (the cross build), Sorvane/ (the delivered
# folder: the program, Qt's DLLs, the mingw runtime, the scripts, the catalogue
# and the icon) and substitut/ (the tests' stand-in for powershell.exe, and
# attente.exe, a program for the application to close).
# CATALOGUE is Sorvane.catalogue.json as a Linux build of the same sources wrote it.
# Qt for Windows comes from ../shared/windows/ beside the project when its
# archive is there and sound, else it is built once from Debian's source into
# the cache folder (SORVANE_CACHE, else ~/.cache/sorvane).
# Exits 77, saying why, where the cross compiler, Wine or Qt for Windows cannot be had.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=$(realpath -m "${1:?dossier de travail}")
catalogue=$(realpath "${2:?Sorvane.catalogue.json, tel que le Linux le construit}")
PASSE=77

VERSION_QT=6.4.2
ARCHIVE=qt6-base-$VERSION_QT-mingw-w64-x86_64.tar.xz
SHA256_ARCHIVE=59b3928ee47b435522b2c9c2d8940341b3177602e97baea0b516ec84b9d3371a
CIBLE=x86_64-w64-mingw32
cache=${SORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane}
qt=$cache/qt6-base-$VERSION_QT-mingw-w64

# The tests that run the application read why it is not there.
passer() {
  mkdir -p "$dossier"
  echo "windows.sh : $* : l'application Windows n'est ni construite ni essayée." | tee "$dossier/absent.txt"
  exit $PASSE
}

rm -f "$dossier/absent.txt"
command -v "$CIBLE-g++-posix" >/dev/null || passer "$CIBLE-g++-posix absent (paquet g++-mingw-w64-x86-64-posix)"
command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || passer "wine64 absent (paquet wine64)"

# A folder is taken for Qt only once it is whole: the mark is written last.
fournir_qt() {
  [ -f "$qt/.complet" ] && return 0
  local archive
  archive=$(realpath -m "$racine/../shared/windows/$ARCHIVE")
  rm -rf "$qt" "$qt.partiel"
  mkdir -p "$qt.partiel"
  if [ -f "$archive" ] && echo "$SHA256_ARCHIVE  $archive" | sha256sum --check --status; then
    tar -xJf "$archive" -C "$qt.partiel" --strip-components=1 qt-mingw
  else
    [ -f "$archive" ] && echo "windows.sh : $archive ne correspond pas à son empreinte : Qt est reconstruit." >&2
    [ "$(id -u)" -eq 0 ] || passer "Qt pour Windows à construire, ce qui demande root (sources Debian)"
    echo "windows.sh : Qt $VERSION_QT pour Windows est construit depuis les sources Debian (une seule fois)." >&2
    bash "$racine/scripts/qt_windows.sh" "$qt.partiel" "$cache/qt-sources" >/dev/null ||
      passer "Qt pour Windows n'a pas pu être construit (voir $cache/qt-sources/*.log)"
  fi
  [ -f "$qt.partiel/bin/Qt6Widgets.dll" ] || passer "Qt pour Windows incomplet"
  touch "$qt.partiel/.complet"
  mv "$qt.partiel" "$qt"
}
fournir_qt

# nlohmann-json is header only: a folder holding nothing but its headers keeps
# the host's C library out of the cross compiler's way.
construction=$dossier/construction
mkdir -p "$construction/json"
ln -sfn /usr/include/nlohmann "$construction/json/nlohmann"
environnement=()
while IFS= read -r variable; do environnement+=(-u "$variable"); done < <(env | sed -n 's/^\(CMAKE_[^=]*\)=.*/\1/p')
env "${environnement[@]}" cmake -S "$racine" -B "$construction" -G "Unix Makefiles" \
  --toolchain="$racine/tests/windows/mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSORVANE_TESTS=OFF -DSORVANE_WERROR=ON \
  -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
  -Dnlohmann_json_DIR="$racine/tests/windows/prefixe/nlohmann_json" -DSORVANE_ENTETES_JSON="$construction/json" \
  -DSORVANE_CATALOGUE_HOTE="$catalogue" >"$construction.configuration.log" ||
  { cat "$construction.configuration.log"; exit 1; }
# Two jobs: the rest of the test run shares the machine.
env "${environnement[@]}" cmake --build "$construction" -j"${SORVANE_TRAVAUX_WINDOWS:-2}" >"$construction.log" 2>&1 ||
  { tail -n 60 "$construction.log"; exit 1; }

# The delivered folder, as an installer would lay it out.
livre=$dossier/Sorvane
rm -rf "$livre"
mkdir -p "$livre/platforms"
for f in sorvane_app.exe Sorvane.ps1 Surveillance.ps1 Sorvane.windows.psd1 Sorvane.catalogue.json icone.ico icone.png; do
  cp "$construction/sorvane/$f" "$livre/"
done
cp "$qt"/bin/Qt6{Core,Gui,Widgets}.dll "$livre/"
cp "$qt/plugins/platforms/qwindows.dll" "$livre/platforms/"
# Qt's own texts (its standard buttons, its error messages) in the interface's
# languages: the application loads them from translations/ beside it. The files
# hold no code: Debian's, of the same Qt version, serve Windows as well.
traductions_qt=/usr/share/qt6/translations
for langue in fr en; do
  [ -f "$traductions_qt/qtbase_$langue.qm" ] || passer "$traductions_qt/qtbase_$langue.qm absent (paquet qt6-translations-l10n)"
done
mkdir -p "$livre/translations"
cp "$traductions_qt"/qtbase_{fr,en}.qm "$livre/translations/"
gcc_mingw=$(dirname "$("$CIBLE-g++-posix" -print-libgcc-file-name)")
for f in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$gcc_mingw/$f" "$livre/"; done
cp "/usr/$CIBLE/lib/libwinpthread-1.dll" "$livre/"
"$CIBLE-strip" --strip-debug "$livre"/*.dll "$livre"/platforms/*.dll

# The stand-in for the shell, and a program that waits to be closed: static
# programs, no DLL of their own.
mkdir -p "$dossier/substitut"
for programme in powershell_substitut:powershell attente:attente; do
  "$CIBLE-g++-posix" -std=c++20 -O2 -Wall -Wextra -Werror -municode -static \
    -o "$dossier/substitut/${programme#*:}.exe" "$racine/tests/windows/wine/${programme%%:*}.cpp"
done
# The windows' listing against real windows of a program of its own, beside
# the delivered folder: built from the application's sources.
mkdir -p "$dossier/essais"
"$CIBLE-g++-posix" -std=c++20 -O2 -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
  -I"$racine/app" -I"$racine" -I"$qt/include" -I"$qt/include/QtCore" \
  -o "$dossier/essais/essai_fenetres.exe" "$racine/tests/windows/wine/essai_fenetres.cpp" \
  "$racine/app/actions/fenetres.cpp" "$racine/app/actions/fenetres_windows.cpp" \
  -L"$qt/lib" -lQt6Core -luser32
cp "$qt/bin/Qt6Core.dll" "$livre"/{libstdc++-6.dll,libgcc_s_seh-1.dll,libwinpthread-1.dll} "$dossier/essais/"
echo "$livre"
