#!/usr/bin/env bash
# Runs the unpacked package as a user would, in a sandboxed home:
#
#   lancer_paquet.sh ROOT SCRATCH
#
# the engine's command for an analysis, then the application through its
# desktop entry's Exec line under Xvfb. Called by verifier_paquet.sh.
set -euo pipefail

racine=$1
bac=$2
ici=$(dirname "$(realpath "$0")")
ID=com.kestrova.Sorvane
dossier_application=$racine/usr/lib/sorvane

echec() { echo "ÉCHEC : $*" >&2; exit 1; }

if [ -z "${SORVANE_SOUS_XVFB:-}" ]; then
  mkdir -p "$bac"
  exec env SORVANE_SOUS_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$racine" "$bac"
fi

export HOME=$bac/home XDG_DATA_HOME=$bac/donnees XDG_CONFIG_HOME=$bac/config XDG_CACHE_HOME=$bac/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# Every command the engine runs stops within this budget: the test stays short.
export SORVANE_BUDGET_COMMANDES=15
avant=$(ls -A "$dossier_application")

# -- The engine's own command, from the path.
sortie=$bac/rapports-moteur
env PATH="$racine/usr/bin:$PATH" sorvane_linux --sans-pause --duree-echantillon 1 --langue en \
  --dossier-sortie "$sortie" >"$bac/moteur.log" 2>&1 || { cat "$bac/moteur.log"; echec "le moteur"; }
grep -q '^PROGRES|13|13|Assembling the report$' "$bac/moteur.log" || echec "progression du moteur"
json=$(find "$sortie" -name 'Diagnostic-*.json' | head -1)
[ -n "$json" ] && [ -s "${json%.json}.txt" ] || echec "rapports du moteur absents de $sortie"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d["Produit"], d' "$json" ||
  echec "rapport illisible"

# -- The application, as the desktop starts it: the entry's Exec line with its
# program taken from the scratch root.
ligne=$(sed -n 's/^Exec=//p' "$racine/usr/share/applications/$ID.desktop" | head -1)
read -r -a commande <<<"${ligne//%[fFuUik]/}"
case ${commande[0]} in
  /*) commande[0]=$racine${commande[0]} ;;
  *) commande[0]=$racine/usr/bin/${commande[0]} ;;
esac
[ -x "${commande[0]}" ] || echec "Exec=$ligne : ${commande[0]} introuvable"
# A repairer's settings where an earlier version kept them: the start moves them
# to where they live once the application folder refuses them.
ancien=$HOME/AppData/Local/Sorvane
reglages=$XDG_CONFIG_HOME/sorvane
mkdir -p "$ancien"
printf '{\n  "nom_entreprise": "Atelier",\n  "chemin_logo": ""\n}' >"$ancien/parametres_pro.json"
# The files the start-up opens tell where it looked for its settings.
strace -e trace=openat -o "$bac/ouvertures.txt" "${commande[@]}" >"$bac/application.log" 2>&1 &
pid=$!
fenetre=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sorvane$' | head -1) ||
  { cat "$bac/application.log"; echec "la fenêtre ne s'est pas montrée"; }

# The window carries the mascot as its icon, and the class by which an X11 desktop
# ties it to its launcher (under Wayland the application names the entry itself).
# (xprop's output is kept whole: a reader that stops early would break its pipe.)
for _ in $(seq 1 20); do
  xprop -id "$fenetre" _NET_WM_ICON >"$bac/icone.txt" || true
  grep -q 'Icon (' "$bac/icone.txt" && break
  sleep 0.25
done
grep -q 'Icon (' "$bac/icone.txt" || echec "fenêtre sans icône : $(head -c 200 "$bac/icone.txt")"
classe=$(sed -n 's/^StartupWMClass=//p' "$racine/usr/share/applications/$ID.desktop")
wm_class=$(xprop -id "$fenetre" WM_CLASS)
[[ $wm_class == *", \"$classe\"" ]] || echec "classe de la fenêtre : $wm_class, attendue : $classe"

# The analyse button has the focus: one key runs a whole analysis.
xdotool windowfocus --sync "$fenetre" 2>/dev/null || true
xdotool key --window "$fenetre" space
rapports=$XDG_DATA_HOME/Sorvane/Rapports
for _ in $(seq 1 120); do
  [ -f "$XDG_DATA_HOME/Sorvane/dernier_scan.json" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$bac/application.log"; echec "l'application s'est arrêtée"; }
  sleep 0.5
done
[ -f "$XDG_DATA_HOME/Sorvane/dernier_scan.json" ] || echec "aucune analyse terminée"

python3 "$ici/fermer_fenetre.py" "$fenetre"
for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echec "la fenêtre fermée, l'application reste"; fi
wait "$pid" || { cat "$bac/application.log"; echec "l'application a fini en erreur"; }

# -- Where the files landed: the reports in the data folder, the settings read
# under the home once the application folder refuses the probe file, and the
# application folder as the package left it.
for f in Diagnostic-*.json Diagnostic-*.txt dernier.json historique.json; do
  compgen -G "$rapports/$f" >/dev/null || echec "$f absent de $rapports"
done
grep -q "\"$dossier_application/.sonde_ecriture\".* = -1 EACCES" "$bac/ouvertures.txt" ||
  echec "le dossier de l'application n'a pas été essayé pour les réglages"
grep -q "\"$reglages/parametres_pro.json\".* = [0-9]" "$bac/ouvertures.txt" ||
  echec "réglages non lus dans $reglages"
[ ! -e "$HOME/AppData" ] || echec "l'ancien dossier des réglages est resté"
if grep -q "\"$dossier_application/parametres_pro.json\"" "$bac/ouvertures.txt"; then
  echec "réglages cherchés dans le dossier de l'application"
fi
[ ! -e "$HOME/.local/share/Sorvane" ] || echec "données hors de XDG_DATA_HOME"
[ "$(ls -A "$dossier_application")" = "$avant" ] || echec "le dossier de l'application a changé"
echo "paquet vérifié"
