#!/usr/bin/env bash
# Builds the default preset and runs every benchmark; each prints its own
# ratios, measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
for bench in build/default/bench/bench_*; do
  [[ -x "$bench" ]] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
