#!/usr/bin/env bash
# Configures and builds the sanitized tree: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (plus the fuzzer's coverage instrumentation), building only
# what the platform libraries' tests, the application tests marked SANITIZED on their
# qv_test line, the program itself and the fuzz targets need. Resources are borrowed
# from the main build. Prints how long the build took. Skips (exit 77) only without clang;
# a failed configure or build fails (exit 1), whatever code the tools ended with.
# The libraries are optimised lightly (-O1, as the sanitizers' own guides advise): at -O0
# the instrumented picture code runs so slowly that the sanitized run on two cores took
# longer than the rest of the test command; the tests' own sources stay at -O0, which
# compiles faster and costs little at run time.
# Usage: sanitized-build.sh <source dir> <tree> <resources dir>
set -euo pipefail
src=$1
tree=$2
resources=$3
CXX=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
CC=${FUZZ_CC:-$(command -v clang || command -v clang-14 || true)}
if [ -z "$CXX" ] || [ -z "$CC" ]; then
  echo "sanitized-build: clang not found, skipping"
  exit 77
fi
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
flags="$flags -fsanitize=fuzzer-no-link"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQV_BUILD_BENCH=OFF -DQV_BUILD_FUZZ=ON -DQV_TEST_RESOURCES="$resources" \
    -DQV_TEST_TIMEOUT_FACTOR=4 \
    -DQV_TEST_CXX_FLAGS="-O0;-g1" >/dev/null || { echo "sanitized-build: configure failed" >&2; exit 1; }
fi
targets=$(cd "$src/tests/platform" && grep -rhoE 'qv_test\(kit_[a-z_]+' --include=CMakeLists.txt . |
          sed 's/qv_test(//' | sort -u)
targets="$targets $(cd "$src/tests/app" && grep -rhoE 'qv_test\([a-z_]+ +SANITIZED' --include=CMakeLists.txt . |
                   sed -E 's/qv_test\(([a-z_]+).*/\1/' | sort -u)"
targets="$targets qvcamera fuzz_plist fuzz_image fuzz_html fuzz_url fuzz_chat fuzz_messenger fuzz_photoindex fuzz_photofolder fuzz_package"
cores=$(nproc)
jobs=${QV_SANITIZED_JOBS:-$(( cores < 6 ? cores : 6 ))}
start=$(date +%s)
# shellcheck disable=SC2086
cmake --build "$tree" -j "$jobs" --target $targets || { echo "sanitized-build: build failed" >&2; exit 1; }
echo "sanitized-build: built in $(( $(date +%s) - start ))s with $jobs jobs"
