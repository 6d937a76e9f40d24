#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds kvelta with Qt 6 and starts it with data/ as working folder
# (that is where it finds arrow.obj3, cylinder.obj and default.ini).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh" run
build=${KVELTA_BUILD_DIR:-$root/build}
# The default preset's folder, shared with the test command; only the program is built here.
"$root/scripts/build.sh" default "$build" --target kvelta
cd "$root/data"
exec "$build/src/kvelta" "$@"
