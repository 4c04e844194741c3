#!/usr/bin/env bash
# Runs a built test suite while the machine is kept busy, the way a family
# computer is while Sorvane looks at it: every core loaded by stress-ng and a
# loop that keeps starting and ending short programs (so that processes come,
# go and turn into zombies under the tests' feet).
#   bash scripts/tester_sous_charge.sh [BUILD_DIR [ctest options...]]
# CPUS=0,1 pins the suite and its load to those cores (a two-core machine).
set -euo pipefail
cd "$(dirname "$0")/.."
construction="${1:-build}"
shift || true
command -v stress-ng >/dev/null || { echo "tester_sous_charge.sh: stress-ng is missing" >&2; exit 2; }
epingler=()
[ -n "${CPUS:-}" ] && epingler=(taskset -c "$CPUS")
coeurs=$("${epingler[@]}" nproc)

"${epingler[@]}" stress-ng --cpu "$coeurs" --quiet &
charge=$!
(
  while :; do
    for _ in 1 2 3 4 5 6 7 8; do "${epingler[@]}" /bin/true & done
    # A child left unreaped for a moment: a zombie, as dpkg-query's can be.
    "${epingler[@]}" sh -c '/bin/true & exec sleep 0.2'
    wait
  done
) &
naissances=$!
arreter() { kill "$charge" "$naissances" 2>/dev/null || true; wait 2>/dev/null || true; }
trap arreter EXIT
"${epingler[@]}" ctest --test-dir "$construction" -j"$coeurs" --output-on-failure "$@"
