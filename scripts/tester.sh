#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test twice: a plain build and
# one under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer.sh
for preset in default asan; do
  echo "== $preset"
  bash scripts/construire.sh "$preset"
  ctest --preset "$preset" -j"$(nproc)"
done
