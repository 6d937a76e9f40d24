#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Checks what `cmake --install` and `cpack -G DEB` make of a built tree:
#   files        a DESTDIR install holds exactly the expected files (no tests, headers, libraries)
#   desktop      desktop-file-validate passes on the desktop entry
#   metainfo     appstreamcli validate --no-net passes on the AppStream metainfo
#   version      the installed binary prints the version of project(VERSION), without a display;
#                --help exits 0, an unknown option prints an error and the usage and exits 2
#   window       the installed binary, started under Xvfb with an empty HOME from an unrelated
#                folder, shows its main window with the cylinder and the triad and no "Warning"
#                (the last screenshot is left in the build folder as check-install-window.png)
#   deb          cpack makes kvelta_<version>_<arch>.deb whose dpkg-deb --info and --contents
#                show the expected fields, dependencies and files
#
# Usage: scripts/check-install.sh [build dir [check ...]]   (default: build/, all checks in order;
#        a later check uses the install that "files" makes)
# Run alone it prints one line per check and a summary, and exits 1 if any failed. Sourced by
# scripts/test.sh, it counts each check through test.sh's check() instead.

ki_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = --window-run ]; then ki_build=$KI_BUILD; else ki_build=$(cd "${1:-$ki_root/build}" && pwd); fi
ki_ver=$(sed -nE 's/^project\(kvelta VERSION ([0-9.]+).*/\1/p' "$ki_root/CMakeLists.txt")
ki_id=$(sed -nE 's/^set\(KVELTA_APP_ID ([^ )]+)\)/\1/p' "$ki_root/cmake/Version.cmake")
if [ "${1:-}" = --window-run ]; then ki_tmp=$KI_TMP; else ki_tmp=$(mktemp -d); fi
ki_stage=$ki_tmp/stage

# What an install under the prefix /usr holds, relative to the prefix.
ki_expected() {
  printf '%s\n' \
    bin/kvelta \
    share/applications/$ki_id.desktop \
    share/doc/kvelta/copyright \
    share/kvelta/arrow.obj3 \
    share/kvelta/book.obj \
    share/kvelta/coin.obj \
    share/kvelta/cylinder.obj \
    share/kvelta/default.ini \
    share/kvelta/disc.obj \
    share/kvelta/pencil.obj \
    share/kvelta/plate.obj \
    share/kvelta/racket.obj \
    share/kvelta/sphere.obj \
    share/kvelta/t_handle.obj \
    share/kvelta/wide_plate.obj \
    share/metainfo/$ki_id.metainfo.xml
  for s in 16 32 48 64 128 256; do echo "share/icons/hicolor/${s}x$s/apps/$ki_id.png"; done
}

ki_say() { echo "install check: $*" >&2; }

ki_files() (
  set -euo pipefail
  DESTDIR=$ki_stage cmake --install "$ki_build" --prefix /usr >"$ki_tmp/install.log" 2>&1 \
    || { cat "$ki_tmp/install.log" >&2; ki_say "cmake --install failed"; exit 1; }
  (cd "$ki_stage/usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$ki_tmp/got"
  ki_expected | LC_ALL=C sort >"$ki_tmp/want"
  diff -u "$ki_tmp/want" "$ki_tmp/got" >&2 || { ki_say "installed files differ from the expected list"; exit 1; }
  [ -x "$ki_stage/usr/bin/kvelta" ] || { ki_say "bin/kvelta is not executable"; exit 1; }
  for s in 16 32 48 64 128 256; do
    file "$ki_stage/usr/share/icons/hicolor/${s}x$s/apps/$ki_id.png" | grep -q "PNG image data, $s x $s," \
      || { ki_say "the ${s}x$s icon is not a $s px PNG"; exit 1; }
  done
)

# Validator output other than what is explained here fails the check.
ki_desktop() (
  set -uo pipefail
  f=$ki_stage/usr/share/applications/$ki_id.desktop
  [ -f "$f" ] || { ki_say "no desktop entry"; exit 1; }
  out=$(desktop-file-validate "$f" 2>&1) || { echo "$out" >&2; ki_say "desktop-file-validate failed"; exit 1; }
  # Education;Science;Physics; names two main categories on purpose: the program belongs to
  # both menus, and the validator's hint only says that it may show up in each.
  rest=$(grep -v 'hint: value "Education;Science;Physics;" for key "Categories" .* contains more than one main category' <<<"$out" | grep -v '^$' || true)
  [ -z "$rest" ] || { echo "$rest" >&2; ki_say "desktop-file-validate reports more than the explained hint"; exit 1; }
)

ki_metainfo() (
  set -uo pipefail
  f=$ki_stage/usr/share/metainfo/$ki_id.metainfo.xml
  [ -f "$f" ] || { ki_say "no metainfo"; exit 1; }
  out=$(appstreamcli validate --no-net "$f" 2>&1) || { echo "$out" >&2; ki_say "appstreamcli validate failed"; exit 1; }
  # The summary line counts one pedantic note, cid-contains-uppercase-letter: the id keeps the
  # capital of the common reverse-DNS style (io.github.owner.Name). Anything else fails.
  rest=$(grep -vE '^(✔ )?Validation was successful(: pedantic: 1)?$' <<<"$out" | grep -v '^$' || true)
  [ -z "$rest" ] || { echo "$out" >&2; ki_say "appstreamcli reports issues"; exit 1; }
  pedantic=$(appstreamcli validate --no-net --pedantic "$f" 2>&1 | grep -E '^[EWIP]: ' || true)
  [ "$(wc -l <<<"$pedantic")" -eq 1 ] && grep -Eqx "P: $ki_id:[0-9]+: cid-contains-uppercase-letter $ki_id" <<<"$pedantic" \
    || { echo "$pedantic" >&2; ki_say "appstreamcli --pedantic reports more than the explained note"; exit 1; }
  grep -q "<release version=\"$ki_ver\"" "$f" || { ki_say "metainfo has no release $ki_ver"; exit 1; }
)

ki_version() (
  set -uo pipefail
  exe=$ki_stage/usr/bin/kvelta
  out=$(cd "$ki_tmp" && env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version 2>"$ki_tmp/err"); rc=$?
  [ "$rc" -eq 0 ] && [ "$out" = "kvelta $ki_ver" ] \
    || { cat "$ki_tmp/err" >&2; ki_say "--version gave \"$out\" (exit $rc), expected \"kvelta $ki_ver\""; exit 1; }
  out=$(cd "$ki_tmp" && env -u DISPLAY "$exe" --help 2>&1); rc=$?
  [ "$rc" -eq 0 ] && grep -q -- '--version' <<<"$out" \
    || { echo "$out" >&2; ki_say "--help failed (exit $rc)"; exit 1; }
  err=$(cd "$ki_tmp" && xvfb-run -a "$exe" --no-such-option 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 2 ] && grep -q "no-such-option" <<<"$err" && grep -q -- '--help' <<<"$err" \
    || { echo "$err" >&2; ki_say "an unknown option gave exit $rc without error and usage"; exit 1; }
)

# Under its own Xvfb: start the program, wait for its window and a painted view, then look.
ki_window_run() (
  set -uo pipefail
  home=$ki_tmp/home; work=$ki_tmp/elsewhere
  mkdir -p "$home" "$work"
  cd "$work"
  HOME=$home LC_ALL=C.UTF-8 QT_QPA_PLATFORMTHEME=generic "$ki_stage/usr/bin/kvelta" >"$ki_tmp/run.log" 2>&1 &
  pid=$!
  ok=1
  # A missing data file would show a "Warning" box first, before the main window.
  shown=0
  for _ in $(seq 1 150); do
    if xdotool search --onlyvisible --pid "$pid" --name '^(Kvelta|Warning)$' >/dev/null 2>&1; then shown=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$shown" -eq 1 ] || { ki_say "no window appeared"; ok=0; }
  # The view is painted when the triad's red X and green Y arrows (Z points at the viewer) and
  # the cylinder's front, a flat grey of about 52 seen through the ellipsoid, are on the screen.
  found=0; red=0; green=0; grey=0
  for _ in $(seq 1 100); do
    import -window root "$ki_tmp/shot.png" 2>/dev/null
    read -r red green grey < <(convert "$ki_tmp/shot.png" -format %c histogram:info:- | awk -F'[:(),]' '
      { n = $1 + 0; r = $3 + 0; g = $4 + 0; b = $5 + 0
        if (r > g + 40 && r > b + 40) R += n
        else if (g > r + 40 && g > b + 40) G += n
        else if (r == g && g == b && r >= 45 && r < 60) W += n }
      END { print R + 0, G + 0, W + 0 }')
    if [ "$red" -gt 200 ] && [ "$green" -gt 200 ] && [ "$grey" -gt 10000 ]; then found=1; break; fi
    sleep 0.2
  done
  [ "$found" -eq 1 ] || { ki_say "the view shows no triad and cylinder (red $red, green $green, grey $grey px)"; ok=0; }
  if xdotool search --name '^Warning$' >/dev/null 2>&1; then ki_say "a Warning box is open"; ok=0; fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  cp "$ki_tmp/shot.png" "$ki_build/check-install-window.png" 2>/dev/null
  [ "$ok" -eq 1 ] || cat "$ki_tmp/run.log" >&2
  [ "$ok" -eq 1 ]
)
ki_window() {
  [ -x "$ki_stage/usr/bin/kvelta" ] || { ki_say "nothing installed to start"; return 1; }
  # The inner run is this script again, under its own display.
  KI_TMP=$ki_tmp KI_BUILD=$ki_build xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$ki_root/scripts/check-install.sh" --window-run
}

ki_deb() (
  set -uo pipefail
  pkg=$ki_tmp/pkg
  (cd "$ki_build" && cpack -G DEB -B "$pkg") >"$ki_tmp/cpack.log" 2>&1 \
    || { cat "$ki_tmp/cpack.log" >&2; ki_say "cpack -G DEB failed"; exit 1; }
  deb=$(ls "$pkg"/kvelta_"$ki_ver"_*.deb 2>/dev/null | head -n1)
  [ -n "$deb" ] || { ls "$pkg" >&2; ki_say "no kvelta_${ki_ver}_*.deb made"; exit 1; }
  info=$(dpkg-deb --info "$deb") || exit 1
  for want in "Package: kvelta" "Version: $ki_ver" "Section: science" "Maintainer: " "Description: "; do
    grep -q "^ $want" <<<"$info" || { echo "$info" >&2; ki_say "dpkg-deb --info lacks \"$want\""; exit 1; }
  done
  depends=$(sed -n 's/^ Depends: //p' <<<"$info")
  # From dpkg-shlibdeps: the C and C++ runtimes, Qt's core, widgets and OpenGL, GL and GLU.
  for lib in libc6 'libstdc\+\+6' 'libqt[56]core[56]a?' 'libqt[56]widgets[56]' 'libqt[56]opengl[56]' \
             '(libopengl0|libgl1)' libglu1-mesa; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || { ki_say "Depends lacks $lib: $depends"; exit 1; }
  done
  dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$ki_tmp/debfiles"
  ki_expected | LC_ALL=C sort | diff -u - "$ki_tmp/debfiles" >&2 \
    || { ki_say "the package's files differ from the expected list"; exit 1; }
  grep -q "GPL-3.0-or-later" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kvelta/copyright) \
    || { ki_say "the package's copyright names no GPL-3.0-or-later"; exit 1; }
)

if [ "${1:-}" = --window-run ]; then ki_window_run; exit; fi

ki_checks=(ki_files ki_desktop ki_metainfo ki_version ki_window ki_deb)
if [ $# -gt 1 ]; then ki_checks=(); for ki_c in "${@:2}"; do ki_checks+=("ki_$ki_c"); done; fi
if [ "${BASH_SOURCE[0]}" != "$0" ] && declare -F check >/dev/null; then
  for ki_c in "${ki_checks[@]}"; do check "$ki_c"; done
  rm -rf "$ki_tmp"
else
  ki_pass=0; ki_fail=0
  for ki_c in "${ki_checks[@]}"; do
    if "$ki_c"; then echo "ok   ${ki_c#ki_}"; ki_pass=$((ki_pass + 1)); else echo "FAIL ${ki_c#ki_}"; ki_fail=$((ki_fail + 1)); fi
  done
  rm -rf "$ki_tmp"
  echo "install checks: $ki_pass passed, $ki_fail failed"
  [ "$ki_fail" -eq 0 ]
fi
