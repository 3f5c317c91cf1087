#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs every fuzz
# target for a fixed time each.  Fails when any target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
scripts/build.sh fuzz
mkdir -p build/fuzz/corpus
# Seeds made by the build: the job files the jobfile tests write.
if [[ -x build/fuzz/tests/jobfile_make_fixtures ]]; then
  mkdir -p build/fuzz/seeds/fuzz_jobfile
  build/fuzz/tests/jobfile_make_fixtures build/fuzz/seeds/fuzz_jobfile >/dev/null
fi
status=0
for target in build/fuzz/tests/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  for folder in fuzz/seeds/"$name" build/fuzz/seeds/"$name"; do
    [[ -d $folder ]] && seeds+=("$folder")
  done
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
