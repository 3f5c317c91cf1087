#!/usr/bin/env bash
# The main job on the virtual station: install what is missing, build,
# bring the virtual probe into service through libfifo, bring a scan table
# and the probe into service with the scanner, and render the demo part with
# the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
export FIFO_BACKEND=virtual
echo "== The virtual probe, brought into service through libfifo"
build/default/bin/fifotool info
echo "== One command through the generic interface: the maximum frequency"
build/default/bin/fifotool query MF
echo "== One line over the demo part: a buffered run and a stream in pulse mode"
build/default/bin/linescan
echo "== The scanner brings a 3000 table and the probe into service on the virtual station"
mkdir -p build/default/demo/settings
cp scanner/motion/configs/3000-thk.ini build/default/demo/settings/scanner.ini
build/default/bin/scanner --batch --station=virtual:station/configs/3000-thk.ini \
  --config-dir=build/default/demo/settings
echo "== The demo part as a job, rendered by the viewer without a window"
mkdir -p build/default/demo
build/default/bin/station-demo-job build/default/demo/demo-part.job
build/default/bin/viewer --batch build/default/demo/demo-part.job --render build/default/demo/demo-part.png
echo "The top view of the demo part: $(pwd)/build/default/demo/demo-part.png"
