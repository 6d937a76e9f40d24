#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks if needed and runs them under Xvfb; prints one table on stdout
# (progress goes to stderr). Takes a few minutes.
#   QT_MAJOR   6 or 5: the Qt to build against (default: 6 when installed, else 5)
#   BUILD_DIR  build folder (default: <repo>/build-bench, or build-bench-qt5 with QT_MAJOR=5)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
QT_MAJOR=${QT_MAJOR:-}
BUILD_DIR=${BUILD_DIR:-$root/build-bench${QT_MAJOR:+-qt$QT_MAJOR}}
[[ "$QT_MAJOR" != 6 ]] || BUILD_DIR=${BUILD_DIR%-qt6}

if [[ ! -f "$BUILD_DIR/CMakeCache.txt" ]]; then
  cmake -S "$root" --preset bench -B "$BUILD_DIR" -DKVELTA_QT_MAJOR="$QT_MAJOR" >&2
fi
cmake --build "$BUILD_DIR" -j2 --target kvelta_bench >&2

export QT_QPA_PLATFORMTHEME=generic
export QT_LOGGING_RULES="qt.qpa.xcb.warning=false"
export LC_ALL= LANGUAGE= LANG=C.UTF-8
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
# Arguments go to the driver, e.g. --only 1,3 for the integrator and mesh groups alone.
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bench/kvelta_bench" "$@"
