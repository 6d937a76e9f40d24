#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers with clang into build-fuzz/ (or $KVELTA_FUZZ_BUILD_DIR) and runs each for
# $KVELTA_FUZZ_SECONDS seconds (default 60), starting from its seed corpus in fuzz/corpus/;
# 0 runs each fuzzer over its corpus once, as a regression check.
# Fails on a crash, a sanitizer report, a leak or an input that takes more than 10 s.
# Arguments name the fuzzers to run (obj, settings, gyro; default all three). New inputs the fuzzers find
# go to the build folder, failing inputs to <build>/artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${KVELTA_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${KVELTA_FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(obj settings gyro)

cmake -S "$root" --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
for t in "${targets[@]}"; do
  seeds=$here/corpus/$t
  [ -d "$seeds" ] || { echo "fuzz: no seed corpus for '$t'" >&2; exit 2; }
  work=$build/corpus/$t
  mkdir -p "$work" "$build/artifacts"
  log=$build/fuzz_$t.log
  if [ "$seconds" -gt 0 ]; then limit=(-max_total_time="$seconds"); else limit=(-runs=0); fi
  if "$build/fuzz/fuzz_$t" "${limit[@]}" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$t-" "$work" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$seconds" -gt 0 ]; then echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, no failure"
    else echo "fuzz_$t: corpus of ${runs:-?} inputs replayed, no failure"; fi
  else
    status=1
    echo "fuzz_$t FAILED; last lines of $log:" >&2
    tail -n 40 "$log" >&2
  fi
done
exit $status
