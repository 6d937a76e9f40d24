#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png: kvelta under Xvfb, the intermediate-axis flip running with traces.
# Usage: scripts/screenshot.sh [output.png]   (LANG=ru_RU.UTF-8 for the Russian interface)
# SHOT_PLOT=1 also opens the angular velocity plot beside the window and turns on the L and ω
# arrows, and takes both windows (docs/plot.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
# The program runs in data/, so a relative name is made absolute here.
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
command -v xdotool >/dev/null || { echo "needs xdotool (apt-get install xdotool)"; exit 1; }
[ -x "$root/build/src/kvelta" ] || "$root/scripts/build.sh"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home QT_QPA_PLATFORMTHEME=generic

inner=$home/inner.sh
cat > "$inner" <<INNER
cd "$root/data"
"$root/build/src/kvelta" & pid=\$!
for _ in \$(seq 50); do xdotool search --name '^Kvelta\$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
# "Draw lines", then Start (positions in the 775 x 627 window at the screen's corner).
xdotool mousemove 610 181 click 1
xdotool mousemove 680 569 click 1
if [ "${SHOT_PLOT:-0}" = 1 ]; then
  xdotool key ctrl+g
  sleep 0.5
  # View (Alt+V, the menu's own key, wherever the menus lie; it opens on its first entry), then
  # its second entry, the vectors.
  xdotool key alt+v
  sleep 0.5
  xdotool key Down Return
fi
sleep ${SHOT_SECONDS:-8}
if [ "${SHOT_PLOT:-0}" = 1 ]; then
  import -window root -crop 1425x627+0+0 +repage "$out"
else
  import -window root -crop 775x627+0+0 +repage "$out"
fi
kill \$pid
INNER
screen=1280x1024x24
[ "${SHOT_PLOT:-0}" = 1 ] && screen=1600x1024x24 # room for the plot beside the window
xvfb-run -a -s "-screen 0 $screen" bash "$inner"
echo "wrote $out"
