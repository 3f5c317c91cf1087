#!/usr/bin/env bash
# The main job on the virtual station: install what is missing, build, and
# bring the virtual probe into service through libfifo.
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
