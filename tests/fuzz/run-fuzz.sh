#!/usr/bin/env bash
# Builds the property-list and keyed-archive fuzz target with clang (libFuzzer + ASan)
# from just the sources it needs, then fuzzes for a few seconds from the seed corpus.
# Usage: run-fuzz.sh <source dir> <work dir> [seconds]
set -euo pipefail
src=$1
work=$2
seconds=${3:-5}
CXX=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -z "$CXX" ]; then
  echo "run-fuzz: clang++ not found, skipping"
  exit 77
fi
mkdir -p "$work/obj" "$work/corpus" "$work/artifacts"
sources=(
  tests/fuzz/PlistArchiveFuzz.cpp
  platform/foundation/Plist.cpp platform/foundation/KeyedArchive.cpp
  platform/foundation/Archivable.cpp platform/foundation/Value.cpp
  platform/foundation/Files.cpp platform/foundation/Log.cpp platform/foundation/StringFormat.cpp
)
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$src" $(pkg-config --cflags libplist-2.0))
bin=$work/plist_archive_fuzz
objs=()
pids=()
for s in "${sources[@]}"; do
  o=$work/obj/$(echo "$s" | tr / _).o
  objs+=("$o")
  if [ ! -f "$o" ] || [ "$src/$s" -nt "$o" ] || [ -n "$(find "$src/platform/foundation" -name '*.h' -newer "$o")" ]; then
    "$CXX" "${flags[@]}" -c "$src/$s" -o "$o" &
    pids+=($!)
  fi
done
for p in "${pids[@]}"; do wait "$p"; done
if [ ${#pids[@]} -gt 0 ] || [ ! -x "$bin" ]; then
  "$CXX" "${flags[@]}" "${objs[@]}" $(pkg-config --libs libplist-2.0) -lpthread -o "$bin"
fi
cp -n "$src"/tests/fuzz/corpus/* "$work/corpus/" 2>/dev/null || true
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus"
echo "run-fuzz: no crash in ${seconds}s"
