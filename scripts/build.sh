#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds kvelta with one of the presets of CMakePresets.json:
#   build.sh [preset [build folder [build options...]]]
# (default: the preset "default" into its own folder, build/). Extra arguments go to the build,
# e.g. --target kvelta.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
build=${2:-}
shift $(($# < 2 ? $# : 2))
if [ -n "$build" ]; then
  cmake -S "$root" --preset "$preset" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc)" "$@"
else
  cd "$root"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)" "$@"
fi
