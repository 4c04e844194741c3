#!/usr/bin/env bash
# Runs every fuzzing harness in turn, for the given seconds each (60 unless
# named), or only the harnesses named after it:
#   scripts/fuzz.sh 600
#   scripts/fuzz.sh 120 rapport journal
#   EXECUTIONS=1000000 scripts/fuzz.sh 1500 sysfs   # stops at that many inputs if sooner
# Builds them with clang, libFuzzer, ASan and UBSan in build-fuzz/. What a run
# learns stays in build-fuzz/corpus/<harness>; an input that crashes a harness
# lands in tests/fuzz/crashes/<harness>/, where the plain test suite replays
# it: fix the fault, keep the file.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes="${1:-60}"
executions_max="${EXECUTIONS:--1}"
shift || true
construction=build-fuzz

# The longest input of each harness: a few kernel or settings files, a command's
# output, a report document. The length also bounds how deep a JSON text nests.
declare -A LONGUEUR=(
  [noyau]=8192 [sysfs]=16384 [journal]=16384 [navigateur]=16384 [sorties_commandes]=8192
  [paquets_dpkg]=16384 [applications]=16384
  [ligne_commande]=512 [entree_bureau]=8192 [rapport]=65536 [reglages]=4096 [progres]=4096
)
harnais=("$@")
if [ ${#harnais[@]} -eq 0 ]; then
  # Every harness the build declares, so that a new one is never left out.
  mapfile -t harnais < <(sed -n 's/^ *sorvane_harnais(\([a-z_]*\) .*/\1/p' tests/fuzz/CMakeLists.txt)
fi

cmake -S . -B "$construction" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 \
  -DSORVANE_FUZZ=ON -DSORVANE_SANITIZE=ON -DSORVANE_WERROR=ON >/dev/null
nice -n 10 cmake --build "$construction" -j2 --target "${harnais[@]/#/fuzz_}"

# Seeds taken from this machine at each run, beside the committed corpus: its
# own processes' /proc files, its menu and autostart entries (other projects'
# files, never committed), its packages as dpkg-query lists them and as dpkg
# --verify finds them, and the package check's record of the last analysis.
# One file each: the harness's mode byte, then the text (texts joined by \x1e).
graine() {  # graine DOSSIER NOM MODE FICHIER...
  local dossier=$1 nom=$2 mode=$3
  shift 3
  { printf "\\x$mode"; cat "$@" 2>/dev/null; } | head -c 16384 >"$dossier/$nom"
}
graines_du_systeme() {
  local nom=$1 dossier=$2
  rm -rf "$dossier"
  mkdir -p "$dossier"
  local f i=0
  case $nom in
    applications)
      for f in /proc/[0-9]*; do
        [ $((i += 1)) -le 40 ] || break
        graine "$dossier" "stat-${f#/proc/}" 00 "$f/stat"
        graine "$dossier" "cgroup-${f#/proc/}" 01 "$f/cgroup"
      done
      # One process a line: "pid ppid name cgroup program".
      { printf '\x02'
        for f in /proc/[0-9]*; do
          read -r _ _ _ parent _ <"$f/stat" 2>/dev/null || continue
          printf '%s %s %s %s %s\n' "${f#/proc/}" "$parent" "$(tr -c '[:graph:]\n' _ <"$f/comm" 2>/dev/null)" \
            "$(sed -n 's/^0:://p' "$f/cgroup" 2>/dev/null)" "$(readlink "$f/exe" 2>/dev/null || echo -)"
        done; } | head -c 16384 >"$dossier/famille"
      for f in /usr/share/applications/*.desktop; do graine "$dossier" "entree-$(basename "$f")" 03 "$f"; done
      ;;
    entree_bureau)
      for f in /usr/share/applications/*.desktop /etc/xdg/autostart/*.desktop; do
        [ -f "$f" ] && graine "$dossier" "$(basename "$f")" 00 "$f"
      done
      ;;
    paquets_dpkg)
      command -v dpkg-query >/dev/null || return 0
      local format='${binary:Package}\t${Version}\t${Installed-Size}\t${db:Status-Abbrev}\n${db-fsys:Files}'
      local paquet
      for paquet in $(dpkg-query -W -f='${binary:Package}\n' 2>/dev/null | shuf -n 20); do
        { printf '\x00'
          dpkg-query -W -f="$format" "$paquet"
          printf '\x1e'
          dpkg --verify --verify-format=rpm "$paquet" 2>/dev/null; } | head -c 16384 >"$dossier/paquet-${paquet//:/-}"
      done
      local registre=${XDG_CACHE_HOME:-$HOME/.cache}/sorvane/paquets-verifies
      [ -f "$registre" ] && graine "$dossier" registre 01 "$registre"
      ;;
  esac
  return 0
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
bilan=()
plantages=0
for nom in "${harnais[@]}"; do
  appris="$construction/corpus/$nom"
  reproducteurs="tests/fuzz/crashes/$nom"
  journal="$construction/journaux/$nom.log"
  # The files the harness writes at every input, in memory where there is some.
  brouillon=$(mktemp -d /dev/shm/sorvane-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)
  mkdir -p "$appris" "$reproducteurs" "$(dirname "$journal")"
  graines="$construction/graines/$nom"
  # A process gone, a file unreadable, a pipe cut at its length: seeds fewer, no stop.
  (set +e +o pipefail; graines_du_systeme "$nom" "$graines") 2>/dev/null || true
  longueur="${LONGUEUR[$nom]:-16384}"
  echo "== $nom: ${secondes} s, -max_len=$longueur"
  statut=0
  # One harness at a time, below the other work of the machine.
  TMPDIR="$brouillon" nice -n 10 "$construction/tests/fuzz/fuzz_$nom" "$appris" "tests/fuzz/corpus/$nom" "$graines" \
    -max_total_time="$secondes" -runs="$executions_max" -max_len="$longueur" -timeout=10 -rss_limit_mb=2048 \
    -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$reproducteurs/" \
    >"$journal" 2>&1 || statut=$?
  rm -rf "$brouillon"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$journal" | tail -1)
  if [ "$statut" -ne 0 ]; then
    plantages=$((plantages + 1))
    bilan+=("$nom: ${executions:-?} executions, CRASH (see $journal, reproducer in $reproducteurs/)")
  else
    bilan+=("$nom: ${executions:-?} executions, no crash")
  fi
done
echo
printf '%s\n' "${bilan[@]}"
[ "$plantages" -eq 0 ]
