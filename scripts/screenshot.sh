#!/usr/bin/env bash
# Makes docs/screenshot.png: kvelta under Xvfb, the intermediate-axis flip running with traces.
# Usage: scripts/screenshot.sh [output.png]   (LANG=ru_RU.UTF-8 for the Russian interface)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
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
xdotool mousemove 609 197 click 1
xdotool mousemove 680 569 click 1
sleep ${SHOT_SECONDS:-8}
import -window root -crop 775x627+0+0 +repage "$out"
kill \$pid
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$inner"
echo "wrote $out"
