#!/usr/bin/env bash
# Installs what is missing, builds kvelta with its tests and runs the whole suite under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

build=${KVELTA_BUILD_DIR:-$root/build}
KVELTA_BUILD_DIR=$build "$root/scripts/build.sh" -DKVELTA_BUILD_TESTS=ON

# GL tests need a real X display with 24-bit colour; the theme is pinned so that
# dialog texts do not depend on the desktop. The tests run one at a time: they share one
# display and its keyboard focus.
export QT_QPA_PLATFORMTHEME=generic
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure || status=$?
if [ -x "$root/scripts/check-windows-resources.sh" ]; then
  "$root/scripts/check-windows-resources.sh" || status=1
fi
exit $status
