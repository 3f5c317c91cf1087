#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs every fuzz
# target for a fixed time each.  Fails when any target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
scripts/build.sh fuzz
mkdir -p build/fuzz/corpus
status=0
for target in build/fuzz/bin/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [[ -d fuzz/seeds/$name ]] && seeds=(fuzz/seeds/"$name")
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix=build/fuzz/"$name"- "$corpus" "${seeds[@]}" 2>build/fuzz/"$name".log; then
    echo "$name FAILED; its log follows" >&2
    tail -n 60 build/fuzz/"$name".log >&2
    status=1
  else
    grep -E 'stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' build/fuzz/"$name".log || true
  fi
done
exit $status
