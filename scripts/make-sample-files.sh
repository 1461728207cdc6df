#!/usr/bin/env bash
# Writes the sample game folder's maps (examples/server/cstrike/maps) and the map reader's fuzz
# seeds (fuzz/corpus/fuzz_map_file) from tests/support/SampleMapFiles.h, and the plan's fuzz seeds
# (fuzz/corpus/fuzz_map_plan) from tests/support/SamplePlanMaps.h.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-core}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTAPLAN_GUI=OFF \
    -DROTAPLAN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target make_sample_files
"$build/tests/make_sample_files" examples/server/cstrike/maps fuzz/corpus/fuzz_map_file \
  fuzz/corpus/fuzz_map_plan
