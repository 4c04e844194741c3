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
  [paquets_dpkg]=16384
  [ligne_commande]=512 [entree_bureau]=8192 [rapport]=65536 [reglages]=4096 [progres]=4096
)
harnais=("$@")
if [ ${#harnais[@]} -eq 0 ]; then
  harnais=(noyau sysfs journal navigateur sorties_commandes paquets_dpkg ligne_commande entree_bureau rapport reglages progres)
fi

cmake -S . -B "$construction" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 \
  -DSORVANE_FUZZ=ON -DSORVANE_SANITIZE=ON -DSORVANE_WERROR=ON >/dev/null
nice -n 10 cmake --build "$construction" -j2 --target "${harnais[@]/#/fuzz_}"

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
  echo "== $nom: ${secondes} s, -max_len=${LONGUEUR[$nom]}"
  statut=0
  # One harness at a time, below the other work of the machine.
  TMPDIR="$brouillon" nice -n 10 "$construction/tests/fuzz/fuzz_$nom" "$appris" "tests/fuzz/corpus/$nom" \
    -max_total_time="$secondes" -runs="$executions_max" -max_len="${LONGUEUR[$nom]}" -timeout=10 -rss_limit_mb=2048 \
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
