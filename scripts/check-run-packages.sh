#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the run mode of setup-debian.sh installs everything the program's build used: every
# system header compiled into kvelta and its libraries (the compilers' own dependency files) and
# every library it links must come from a run-mode package or from one that those pull in.
#   check-run-packages.sh BUILD_DIR      (a Makefile build of the program, e.g. build/)
# The test command cannot start from a bare machine, so this is how it proves that the README's
# first command, which installs only the run mode, builds the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-run-packages.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The program's own targets: the executable and the libraries it links (tests and benchmarks not).
dirs=()
for t in kvelta kvelta_physics kvelta_io kvelta_view kvelta_app kvelta_res kvelta_translations; do
  d=$(find "$build/src" -type d -name "$t.dir" -print -quit)
  [ -n "$d" ] || { echo "check-run-packages: no target $t in $build" >&2; exit 1; }
  dirs+=("$d")
done
# System headers from the dependency files, libraries from the link line, and the Qt tools
# (moc, uic, rcc, lrelease) that the build rules and the automatic code generation run.
find "${dirs[@]}" -name '*.o.d' -print0 | xargs -0 cat | tr ' \\' '\n\n' | grep -E '^/usr/' >"$tmp/used" || true
tr ' ' '\n' <"${dirs[0]}/link.txt" | grep -E '^/usr/lib/' >>"$tmp/used" || true
find "$build/src" -name build.make -o -name AutogenInfo.json | xargs grep -ohE '/usr/[^ ":]*/(moc|uic|rcc|lrelease)\b' \
  >>"$tmp/used" || true
[ -s "$tmp/used" ] || { echo "check-run-packages: nothing found in $build (not built yet?)" >&2; exit 1; }
# The compiler's own headers are in the run mode through build-essential; realpath takes the
# symbolic links of /usr/lib to the files the packages hold.
# A token the greps took that names no file is left out.
sort -u "$tmp/used" | while read -r f; do [ -e "$f" ] && realpath "$f"; done | sort -u >"$tmp/files" || true

# Which package holds each file ("pkg:arch, other: /path").
# (Files no package holds, such as ones a build generated under /usr, have no owner to check.)
{ xargs -r dpkg -S <"$tmp/files" 2>/dev/null || true; } | sed -E 's/: \/.*$//' | tr ',' '\n' |
  sed -E 's/^ +//; s/:.*$//' | sort -u >"$tmp/owners"
# Every package the run mode brings, with what it depends on, as installed here (a virtual
# package a dependency names is not followed: the run mode names the real one itself).
mapfile -t run < <("$root/scripts/setup-debian.sh" --list run)
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${run[@]}" 2>/dev/null | sed -E 's/^ *([A-Za-z]+: )?//; s/[<>]//g; s/:.*$//' |
  sort -u >"$tmp/closure"
missing=$(comm -23 "$tmp/owners" "$tmp/closure")
if [ -n "$missing" ]; then
  echo "The program's build uses packages that 'setup-debian.sh run' does not install:" >&2
  for p in $missing; do
    echo "  $p, for $(xargs -r dpkg -S <"$tmp/files" 2>/dev/null | grep -E "(^|, )$p(:[a-z0-9]+)?[,:]" | head -n 1 | sed -E 's/^.*: //')" >&2
  done
  exit 1
fi
echo "check-run-packages: the run mode's $(wc -l <"$tmp/closure") packages hold all $(wc -l <"$tmp/files") files the program's build used"
