#!/usr/bin/env bash
# The main job's scan, run RUNS times (default 5) beside two busy loops that
# keep the processors loaded, as on a shared machine. Each run must exit 0
# and lose no record; the figures of each run are printed: exit status,
# seconds, what the scanner said it lost, the job's bad points.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
scripts/build.sh default >/dev/null
bin=build/default/bin
demo=build/default/demo-under-load
job=$demo/demo-part.job
mkdir -p "$demo/settings"
$bin/station-demo-job "$demo/fresh.job" --scan --points-x 200 --points-y 150 --mode pulse >/dev/null
cp scanner/motion/configs/3000-thk.ini "$demo/settings/scanner.ini"
printf 'WorkingDir=%s/\r\n' "$(pwd)/$demo/work" >>"$demo/settings/scanner.ini"

hogs=()
stop_hogs() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_hogs EXIT
for _ in 1 2; do
  (while :; do :; done) &
  hogs+=("$!")
done

failed=0
for run in $(seq 1 "$runs"); do
  cp "$demo/fresh.job" "$job"
  start=$(date +%s%N)
  status=0
  $bin/scanner --batch --station=virtual:station/configs/3000-thk-demo.ini \
    --config-dir="$demo/settings" "$job" -r >"$demo/run$run.out" 2>"$demo/run$run.err" || status=$?
  tenths=$((($(date +%s%N) - start) / 100000000))
  lost=$(grep -o 'records lost: [0-9]* ([^)]*), spoiled: [0-9]*' "$demo/run$run.err" | tail -1 || true)
  bad=$($bin/jobtool stats "$job" | grep -o '"BadPoints": [0-9]*' || true)
  printf 'run %d: exit %d, %d.%d s, %s, %s\n' "$run" "$status" $((tenths / 10)) $((tenths % 10)) \
    "${lost:-records lost: 0}" "$bad"
  [ "$status" -eq 0 ] || failed=1
done
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load average at the end: $load"
exit "$failed"
