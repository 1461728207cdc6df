#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a while on a copy of its seed corpus. Inputs
# that crash land in fuzz/crashes/<target>/, where the replay tests of `make test` pick them up.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-2}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DROTAPLAN_FUZZ=ON -DROTAPLAN_GUI=OFF -DROTAPLAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

export ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The cycle file target also saves through real files: in memory they cost no disk flushes.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
for source in fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  corpus="$build/corpus/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus" "fuzz/crashes/$target"
  cp fuzz/corpus/"$target"/* "$corpus"/
  log="$build/$target.log"
  echo "== $target (${seconds}s, log in $log)"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="fuzz/crashes/$target/" "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target failed; the input is in fuzz/crashes/$target/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
done
