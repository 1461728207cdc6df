#!/usr/bin/env bash
# Cross-builds the file layer, the core and their tests for 64-bit Windows and runs the tests
# under Wine. GoogleTest and the Wine prefix are made once and kept in the build folder.
# Usage: scripts/windows-test.sh BUILD_FOLDER JOBS
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
jobs=${2:-2}
toolchain=$source_dir/cmake/mingw-w64.cmake
gtest=$build/googletest

if [[ ! -f $gtest/install/lib/cmake/GTest/GTestConfig.cmake ]]; then
  echo "Building GoogleTest for Windows"
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" -j "$jobs" >/dev/null
  cmake --install "$gtest/build" >/dev/null
fi

# -O1: the tests run the same, and the loaded build machine compiles it faster.
cmake -S "$source_dir" -B "$build/rotaplan" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
  -DROTAPLAN_GUI=OFF -DROTAPLAN_BENCH=OFF -DGTest_DIR="$gtest/install/lib/cmake/GTest" >/dev/null
cmake --build "$build/rotaplan" --target fs_tests core_tests -j "$jobs"

# A prefix of its own, without Mono and Gecko, which the tests don't need.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Making the Wine prefix"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
cd "$build/rotaplan/tests"
wine fs_tests.exe
exec wine core_tests.exe
