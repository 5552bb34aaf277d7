#!/usr/bin/env bash
# Configures and builds the ThreadSanitizer tree: clang with -fsanitize=thread, building
# only the test programs whose cases drive threads of our own (the queues and the run
# loop, the HTTP client, the capture session, the collage queues, the version and
# activity checks; the collage queues' program is one of this tree's own, see
# CMakeLists.txt). OpenCV's worker threads are off in that tree (the test main turns
# them off): its thread pool hands work over in ways the sanitizer cannot see. Resources
# are borrowed from the main build. Prints how long the build took. Skips (exit 77) only
# without clang; a failed configure or build fails (exit 1), whatever code the tools
# ended with.
# Usage: tsan-build.sh <source dir> <tree> <resources dir>
set -euo pipefail
src=$1
tree=$2
resources=$3
CXX=${TSAN_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
CC=${TSAN_CC:-$(command -v clang || command -v clang-14 || true)}
if [ -z "$CXX" ] || [ -z "$CC" ]; then
  echo "tsan-build: clang not found, skipping"
  exit 77
fi
# Lightly optimised libraries, as for the sanitized tree: instrumented code at -O0 runs
# several times slower; the tests' own sources stay at -O0.
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=thread"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DQV_BUILD_BENCH=OFF -DQV_TSAN=ON -DQV_TEST_RESOURCES="$resources" \
    -DQV_TEST_TIMEOUT_FACTOR=4 \
    -DQV_TEST_CXX_FLAGS="-O0;-g1" >/dev/null || { echo "tsan-build: configure failed" >&2; exit 1; }
fi
targets="kit_foundation_tests kit_http_tests kit_media_capture_tests tsan_collage_tests app_services_notices_tests"
cores=$(nproc)
jobs=${QV_TSAN_JOBS:-$(( cores < 6 ? cores : 6 ))}
start=$(date +%s)
# shellcheck disable=SC2086
cmake --build "$tree" -j "$jobs" --target $targets || { echo "tsan-build: build failed" >&2; exit 1; }
echo "tsan-build: built in $(( $(date +%s) - start ))s with $jobs jobs"
