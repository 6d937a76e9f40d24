#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds kvelta with its tests and runs the whole suite under Xvfb,
# once built with Qt 6 and once with Qt 5.15; then the suite again (Qt 5) with the address and
# undefined-behaviour sanitizers, and the fuzzers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Each stage's wall-clock time, printed at the end.
stage_times=()
stage_start=$SECONDS
stage_name=""
stage() {
  [ -z "$stage_name" ] || stage_times+=("$(printf '%-34s %5d s' "$stage_name" $((SECONDS - stage_start)))")
  stage_name=$1
  stage_start=$SECONDS
}
print_stage_times() {
  stage ""
  echo "== time of each stage"
  printf '  %s\n' "${stage_times[@]}"
  printf '  %-34s %5d s\n' "total" "$SECONDS"
}

stage "set-up (packages, locales)"
"$root/scripts/setup-debian.sh" test

build=${KVELTA_BUILD_DIR:-$root/build}
build_qt5=${KVELTA_QT5_BUILD_DIR:-$root/build-qt5}
# The Qt 6 build (preset default) carries the benchmarks and the generators as well, so that they
# keep compiling. CMakePresets.json holds the options of every build.
stage "build, Qt 6"
"$root/scripts/build.sh" default "$build"
stage "build, Qt 5"
"$root/scripts/build.sh" qt5 "$build_qt5"

# GL tests need a real X display with 24-bit colour; the theme is pinned so that
# dialog texts do not depend on the desktop. The tests run one at a time: they share one
# display and its keyboard focus.
export QT_QPA_PLATFORMTHEME=generic
status=0
passed=0
failed=0
# Adds the counts of ctest's closing line ("…, N tests failed out of M") to the summary.
count_ctest() {
  local line total bad
  line=$(grep -E "tests failed out of [0-9]+" "$1" | tail -n1 || true)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"${line:-out of 0}")
  bad=$(sed -E 's/.* ([0-9]+) tests failed out of.*/\1/' <<<"${line:- 0 tests failed out of}")
  [ -n "$line" ] || { total=1; bad=1; }
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}
# Runs one more check that counts as a single test.
check() { if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for dir in "$build" "$build_qt5"; do
  qt=$(sed -n 's/^QT_DIR:PATH=.*cmake\/\(Qt[0-9]\).*/\1/p' "$dir/CMakeCache.txt")
  stage "suite, $qt"
  echo "== suite built with $qt in $dir"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure | tee "$out" || status=1
  count_ctest "$out"
done
# One style, kept by clang-format (.clang-format at the top): unformatted C++ fails the run.
# Reformat with: clang-format -i $(git ls-files '*.cpp' '*.h')
format_check() {
  find "$root/src" "$root/tests" "$root/bench" "$root/tools" "$root/fuzz" \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
}
stage "format, packages, install checks"
check format_check
# The README's first command installs only the run mode's packages: they must hold all the
# program's build takes (scripts/check-run-packages.sh says which file needed which package).
check "$root/scripts/check-run-packages.sh" "$build"
if [ -x "$root/scripts/check-windows-resources.sh" ]; then
  check "$root/scripts/check-windows-resources.sh"
fi
# Install, desktop entry, metainfo, installed program and Debian package: one count per check.
. "$root/scripts/check-install.sh" "$build"

# The same suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own, against Qt 5 (scripts/lsan.supp knows its libraries' leftovers). Any report fails the run: the sanitizers end the test program, and the
# log is searched as well for reports from programs the tests start.
stage "build, sanitizers"
asan=${KVELTA_ASAN_BUILD_DIR:-$root/build-asan}
log=$(mktemp)
if ! "$root/scripts/build.sh" asan "$asan" >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  exit 1
fi
rm -f "$log"
# Mesa unloads its GL driver when the display closes, after which LeakSanitizer can no longer
# tell the driver's own leftovers from ours. Loading the driver up front keeps it mapped to the
# end; the sanitizer runtime then no longer comes first, which it accepts when told so.
sanitizer_env=(
  "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0"
  "LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
)
dri=/usr/lib/$(gcc -print-multiarch 2>/dev/null)/dri/swrast_dri.so
if [ -f "$dri" ]; then
  sanitizer_env+=("LD_PRELOAD=$dri")
else
  echo "note: $dri not found; leak detection is off for the sanitizer run" >&2
  sanitizer_env[0]="ASAN_OPTIONS=detect_leaks=0"
fi
stage "suite, sanitizers"
xvfb-run -a -s "-screen 0 1280x1024x24" env "${sanitizer_env[@]}" \
  ctest --test-dir "$asan" --output-on-failure | tee "$out" || status=1
count_ctest "$out"
if grep -E -q "ERROR: (Address|Leak)Sanitizer|runtime error:" "$asan/Testing/Temporary/LastTest.log"; then
  echo "Sanitizer reports in $asan/Testing/Temporary/LastTest.log:" >&2
  grep -E -A12 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$asan/Testing/Temporary/LastTest.log" >&2
  status=1
  failed=$((failed + 1))
fi

# The OBJ, presets and gyroscope-recording readers under libFuzzer, KVELTA_FUZZ_SECONDS (default 60) each.
stage "fuzzers"
check env KVELTA_FUZZ_BUILD_DIR="${KVELTA_FUZZ_BUILD_DIR:-$root/build-fuzz}" "$root/fuzz/run.sh"

print_stage_times
echo "kvelta: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
