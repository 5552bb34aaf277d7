#!/usr/bin/env bash
# Configures (once) and builds a second build tree with clang and a sanitizer, only the
# targets asked for, with resources borrowed from the main build. The libraries are
# optimised lightly (-O1, as the sanitizers' own guides advise: instrumented code at -O0
# runs several times slower, and the picture code so slowly that a sanitized run on two
# cores took longer than the rest of the test command); the tests' own sources stay at
# -O0, which compiles faster and costs little at run time. Prints how long the build
# took. Skips (exit 77) only without clang; a failed configure or build fails (exit 1),
# whatever code the tools ended with. CLANG_CXX and CLANG_CC name another clang;
# CLANG_TREE_JOBS sets the build's jobs (at most 6 by default).
# Usage: clang-tree-build.sh <name> <source dir> <tree> <resources dir> <compile flags>
#                            <link flags> <cmake option> <target>...
set -euo pipefail
name=$1 src=$2 tree=$3 resources=$4 flags=$5 linkFlags=$6 option=$7
shift 7
CXX=${CLANG_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
CC=${CLANG_CC:-$(command -v clang || command -v clang-14 || true)}
if [ -z "$CXX" ] || [ -z "$CC" ]; then
  echo "$name: clang not found, skipping"
  exit 77
fi
flags="-O1 -g1 -fno-omit-frame-pointer $flags"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$linkFlags" \
    -DQV_BUILD_BENCH=OFF "$option" -DQV_TEST_RESOURCES="$resources" \
    -DQV_TEST_TIMEOUT_FACTOR=4 \
    -DQV_TEST_CXX_FLAGS="-O0;-g1" >/dev/null || { echo "$name: configure failed" >&2; exit 1; }
fi
cores=$(nproc)
jobs=${CLANG_TREE_JOBS:-$(( cores < 6 ? cores : 6 ))}
start=$(date +%s)
cmake --build "$tree" -j "$jobs" --target "$@" || { echo "$name: build failed" >&2; exit 1; }
echo "$name: built in $(( $(date +%s) - start ))s with $jobs jobs"
