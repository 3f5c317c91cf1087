#!/usr/bin/env bash
# The main job on the virtual station: install what is missing, build, scan
# the demo part with the scanner (a 3000 table, the probe through libfifo),
# write the job file and render it with the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
bin=build/default/bin
demo=build/default/demo
job=$demo/demo-part.job
picture=$demo/demo-part.png
mkdir -p "$demo/settings"
echo "== The virtual probe, brought into service through libfifo"
FIFO_BACKEND=virtual $bin/fifotool info
echo "== The scan job: the demo part (40 x 30 mm) on a 3000 table, 200 x 150 points, Pulse mode, Buffer"
$bin/station-demo-job "$job" --scan --points-x 200 --points-y 150 --mode pulse
cp scanner/motion/configs/3000-thk.ini "$demo/settings/scanner.ini"
printf 'WorkingDir=%s/\r\n' "$(pwd)/$demo/work" >>"$demo/settings/scanner.ini"
echo "== The scanner runs the job on the virtual station (clock ten times real time)"
$bin/scanner --batch --station=virtual:station/configs/3000-thk-demo.ini \
  --config-dir="$demo/settings" "$job" -r
echo "== The measured heights"
$bin/jobtool stats "$job"
echo "== The viewer renders the job without a window"
QT_QPA_PLATFORM=offscreen $bin/viewer --batch "$job" --render "$picture"
echo "The measured job:     $(pwd)/$job"
echo "Its picture:          $(pwd)/$picture"
