#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Pass a preset name to test another build (asan, fuzz); default: "default".
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/install-deps.sh
scripts/build.sh "$preset"
ctest --preset "$preset"
