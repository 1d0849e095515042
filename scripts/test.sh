#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and
# -Werror, runs every test under a virtual X server, runs each fuzzer for a short while on a
# corpus made by the project's own writers, and builds and briefly runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
started=$SECONDS
phase_started=$SECONDS
phases=()
# Ends a phase: its wall time goes into the closing summary.
phase_done() { phases+=("$1 $((SECONDS - phase_started))s"); phase_started=$SECONDS; }

bash scripts/deps.sh
phase_done packages

echo "== sanitizer build and tests"
# One clang build serves the tests and the fuzz targets: every library carries both the
# sanitizers and libFuzzer's coverage. -O1 keeps the sanitizer reports exact while the
# tests (and the fuzzers) run several times faster than unoptimised code; line tables are
# all the reports need.
CC=clang CXX=clang++ cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DPLAYER_WERROR=ON -DPLAYER_SANITIZE=ON -DPLAYER_FUZZ=ON
cmake --build build/asan -j "$jobs"
phase_done sanitizer-build
# intercept_tls_get_addr=0: with it, the exit-time leak scan reads a bogus dynamic-TLS range
# of the GL driver that the tests dlopen and now and then dies ("Tracer caught signal 11")
# after a test has passed.
# max_allocation_size_mb: no single allocation may exceed what any file we read could
# describe. The largest we make on purpose is a full-size picture (8192 x 8192 RGBA, 256 MB);
# anything above fails the test that made it.
alloc_cap_mb=256
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0:max_allocation_size_mb=$alloc_cap_mb
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export SDL_AUDIODRIVER=dummy
# llvmpipe rasterises on the calling thread: LeakSanitizer's exit-time scan can crash
# while the driver's worker threads are still winding down.
export LP_NUM_THREADS=0
# Each CTest test is one shard of a test binary; the shards write their cases' results as
# JUnit XML, which the closing line counts.
results=build/asan/test-results
rm -rf "$results" && mkdir -p "$results"
test_status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" || test_status=$?
# Cases passed, failed and skipped over every shard's report; a shard that died before
# writing its report counts as one failure. GoogleTest marks a skipped case both with
# result="skipped" and with a <skipped> child (beside a <failure> when it failed first); cases
# filtered out or disabled ran not at all and count nowhere.
count_cases() {
  python3 - "$results" "$(ctest --test-dir build/asan -N | sed -n 's/^Total Tests: //p')" <<'PY'
import glob, sys, xml.etree.ElementTree as ET
reports = glob.glob(sys.argv[1] + "/*.xml")
passed = failed = skipped = 0
for report in reports:
    for case in ET.parse(report).getroot().iter("testcase"):
        if case.get("result") == "suppressed" or case.get("status") == "notrun":
            continue
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1
failed += max(0, int(sys.argv[2] or 0) - len(reports))
print(passed, failed, skipped)
PY
}
read -r cases_passed cases_failed cases_skipped < <(count_cases)
phase_done tests
if [ "$test_status" -ne 0 ]; then
  echo "tests: $cases_passed passed, $cases_failed failed, $cases_skipped skipped; $((SECONDS - started)) s"
  exit "$test_status"
fi

echo "== fuzzing (${fuzz_seconds}s each)"
unset ASAN_OPTIONS
pids=()
# The fuzzers run as many at a time as there are cores, so each gets its whole minute of a core.
status=0
fuzzers_run=0
running=()
# Waits for the oldest running fuzzer and reports how it ended.
finish_oldest() {
  local entry=${running[0]}
  running=("${running[@]:1}")
  local pid=${entry%%:*} name=${entry#*:}
  if wait "$pid"; then
    echo "$name: $(grep -E 'stat::number_of_executed_units' "build/asan/$name.log" | tail -1)"
  else
    echo "$name FAILED"; tail -60 "build/asan/$name.log"; status=1
  fi
}
for fuzzer in build/asan/fuzz/*/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=build/asan/corpus/$name
  rm -rf "$corpus" && mkdir -p "$corpus"
  # Each fuzz target writes its own seeds (valid files made by our writers) when asked. A
  # writer that fails leaves its target unfuzzed and fails the script.
  if ! FUZZ_WRITE_SEEDS="$corpus" "$fuzzer" -runs=0 > "build/asan/$name-seeds.log" 2>&1; then
    echo "$name: writing its seeds FAILED"; tail -60 "build/asan/$name-seeds.log"; status=1
    continue
  fi
  # Every target runs under the sanitizer run's allocation cap, with leak detection. A target
  # may override or add libFuzzer flags in fuzz/<Module>/<target>.options (one per line,
  # '#' starts a comment); later flags win.
  options=$root/fuzz/$(basename "$(dirname "$fuzzer")")/$name.options
  extra=()
  [ -f "$options" ] && mapfile -t extra < <(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$options")
  # A dictionary next to the fuzzer's source (fuzz/<Module>/<name>.dict) when there is one.
  dict=$(ls fuzz/*/"$name".dict 2>/dev/null | head -1 || true)
  [ ${#running[@]} -lt "$jobs" ] || finish_oldest
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb="$alloc_cap_mb" \
    -detect_leaks=1 -print_final_stats=1 ${dict:+-dict="$dict"} "${extra[@]}" \
    -artifact_prefix="build/asan/$name-" "$corpus" > "build/asan/$name.log" 2>&1 &
  running+=("$!:$name")
  fuzzers_run=$((fuzzers_run + 1))
done
while [ ${#running[@]} -gt 0 ]; do
  finish_oldest
done
phase_done fuzzing
[ $status -eq 0 ] || exit $status

echo "== benchmarks (build and a short run)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAYER_WERROR=ON \
  -DPLAYER_TESTS=OFF -DPLAYER_BENCHMARKS=ON
cmake --build build/release -j "$jobs"
phase_done release-build
benchmarks_run=0
# A common desktop's 1920x1080: a full-screen show is copied into a window of that size.
for bench in build/release/benchmarks/*/bench_*; do
  [ -x "$bench" ] || continue
  echo "-- $(basename "$bench")"
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bench" --benchmark_min_time=0.01 \
    --benchmark_filter="${BENCH_FILTER:-.}" > "build/release/$(basename "$bench").txt" 2>&1 \
    || { cat "build/release/$(basename "$bench").txt"; exit 1; }
  benchmarks_run=$((benchmarks_run + 1))
done
phase_done benchmarks
echo "== times: ${phases[*]}"
echo "tests: $cases_passed passed, $cases_failed failed, $cases_skipped skipped; fuzzers: $fuzzers_run run; benchmarks: $benchmarks_run run; total $((SECONDS - started)) s"
