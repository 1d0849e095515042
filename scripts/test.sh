#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and
# -Werror, runs every test under a virtual X server, runs each fuzzer for a short while on a
# corpus made by the project's own writers, and builds and briefly runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

bash scripts/deps.sh

echo "== sanitizer build and tests"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLAYER_WERROR=ON -DPLAYER_SANITIZE=ON
cmake --build build/asan -j "$jobs"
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
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzzing (${fuzz_seconds}s each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLAYER_FUZZ=ON -DPLAYER_TESTS=OFF -DPLAYER_WERROR=ON
cmake --build build/fuzz -j "$jobs"
unset ASAN_OPTIONS
pids=()
for fuzzer in build/fuzz/fuzz/*/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  rm -rf "$corpus" && mkdir -p "$corpus"
  # Each fuzz target writes its own seeds (valid files made by our writers) when asked.
  FUZZ_WRITE_SEEDS="$corpus" "$fuzzer" -runs=0 >/dev/null 2>&1 || true
  # Every target runs under the sanitizer run's allocation cap, with leak detection. A target
  # may override or add libFuzzer flags in fuzz/<Module>/<target>.options (one per line,
  # '#' starts a comment); later flags win.
  options=$root/fuzz/$(basename "$(dirname "$fuzzer")")/$name.options
  extra=()
  [ -f "$options" ] && mapfile -t extra < <(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$options")
  # A dictionary next to the fuzzer's source (fuzz/<Module>/<name>.dict) when there is one.
  dict=$(ls fuzz/*/"$name".dict 2>/dev/null | head -1 || true)
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb="$alloc_cap_mb" \
    -detect_leaks=1 -print_final_stats=1 ${dict:+-dict="$dict"} "${extra[@]}" \
    -artifact_prefix="build/fuzz/$name-" "$corpus" > "build/fuzz/$name.log" 2>&1 &
  pids+=("$!:$name")
done
status=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "$name: $(grep -E 'stat::number_of_executed_units' "build/fuzz/$name.log" | tail -1)"
  else
    echo "$name FAILED"; tail -60 "build/fuzz/$name.log"; status=1
  fi
done
[ $status -eq 0 ] || exit $status

echo "== benchmarks (build and a short run)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAYER_WERROR=ON \
  -DPLAYER_TESTS=OFF -DPLAYER_BENCHMARKS=ON
cmake --build build/release -j "$jobs"
for bench in build/release/benchmarks/*/bench_*; do
  [ -x "$bench" ] || continue
  echo "-- $(basename "$bench")"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" --benchmark_min_time=0.01 \
    --benchmark_filter="${BENCH_FILTER:-.}" > "build/release/$(basename "$bench").txt" 2>&1 \
    || { cat "build/release/$(basename "$bench").txt"; exit 1; }
done
echo "benchmarks ran"
