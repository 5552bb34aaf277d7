#!/usr/bin/env bash
# Fuzzes one target of the sanitized tree (built by sanitized-build.sh with clang,
# libFuzzer, ASan and UBSan) for a few seconds from its seed corpus, which holds the
# inputs that once broke the code. A crash, a sanitizer report, a leak, a time-out, running
# out of memory or a failed check ends the run with the input kept in the tree's
# fuzz-artifacts folder, and fails this script (exit 1). Only a target that is not built
# skips (exit 77). libFuzzer's own code for a crash is 77 too, so the runs are given a code
# of their own: a crash must never read as a skip.
# Usage: run-fuzz.sh <source dir> <tree> <target> [seconds]
set -euo pipefail
src=$1
tree=$2
target=$3
seconds=${4:-5}
bin=$tree/tests/fuzz/fuzz_$target
if [ ! -x "$bin" ]; then
  echo "run-fuzz: $bin not built, skipping"
  exit 77
fi
work=$tree/fuzz-work/$target
mkdir -p "$work/corpus" "$work/artifacts"
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan-suppressions.txt:print_suppressions=0}
# Pages and images need room for their seeds (a 100 KB page); the rest stay small.
case $target in
  html|image) max_len=131072 ;;
  *) max_len=8192 ;;
esac
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 -error_exitcode=1 -timeout_exitcode=1 \
  "$work/corpus" "$src/tests/fuzz/corpus/$target" || {
  echo "run-fuzz: $target failed (exit $?); the input is kept in $work/artifacts" >&2
  exit 1
}
echo "run-fuzz: no crash in ${seconds}s"
