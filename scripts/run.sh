#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds kvelta with Qt 6 and starts it with data/ as working folder
# (that is where it finds arrow.obj3, cylinder.obj and default.ini).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh" run
KVELTA_BUILD_DIR=${KVELTA_BUILD_DIR:-$root/build} "$root/scripts/build.sh" -DKVELTA_QT_MAJOR=6 -DKVELTA_BUILD_TESTS=OFF -DKVELTA_BUILD_BENCH=OFF
cd "$root/data"
exec "${KVELTA_BUILD_DIR:-$root/build}/src/kvelta" "$@"
