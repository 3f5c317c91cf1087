#!/usr/bin/env bash
# Installs, from Debian's packages only, whatever the build and the tests
# need and the machine lacks.  Safe to run again: installed packages are
# left alone and apt is not touched when nothing is missing.
set -euo pipefail

packages=(
  g++ make cmake ninja-build ccache pkg-config   # compilers and the build
  zlib1g-dev                                      # Adler-32 of the probe link
  libgtest-dev libgmock-dev                       # unit tests
  libbenchmark-dev                                # benchmarks under bench/
  clang-14 libclang-rt-14-dev                     # the fuzz preset (libFuzzer, sanitizers)
  qt6-base-dev libgl-dev                          # the programs' windows (Qt 6 Widgets), the automation socket (Qt Network)
  qt6-qpa-plugins                                 # offscreen platform for UI tests and --batch
  libqcustomplot-dev                              # charts: profiles, probe signals
  qt6-multimedia-dev                              # the scanner's camera picture (V4L2 through Qt)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good  # Qt's camera backend: conversion, v4l2src
  libzip-dev                                      # the viewer's X3P export (a zip archive)
  libfftw3-dev                                    # the live probe's contrast spectrum
  python3-xlrd                                    # tests read the exported worksheet back
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
