#!/usr/bin/env bash
# Runs the tests labelled "platform" (the platform libraries') and "sanitized" (the
# application tests marked so) of the sanitized tree (see sanitized-build.sh): any
# AddressSanitizer, UndefinedBehaviorSanitizer or leak report fails its test, and any
# failed test fails this script (exit 1). Only a missing tree skips (exit 77).
# The run gets the time limit ctest gives this script (passed as <limit>, in seconds) but a
# minute, so that a run out of time still ends with why it failed and the tests it was
# running, before ctest kills this script.
# Usage: run-sanitized-tests.sh <tree> <limit>
set -euo pipefail
tree=$1
deadline=$(( $(date +%s) + $2 - 60 ))
if [ ! -f "$tree/build.ninja" ]; then
  echo "run-sanitized-tests: no sanitized tree, skipping"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan-suppressions.txt:print_suppressions=0}
cores=$(nproc)
start=$(date +%s)
bash "$here/../support/failures-first.sh" --limit $(( deadline - $(date +%s) )) \
  ctest --test-dir "$tree" -L '^(platform|sanitized)$' -j "$cores" --output-on-failure --timeout 300 ||
  { echo "run-sanitized-tests: failed" >&2; exit 1; }
echo "run-sanitized-tests: ran in $(( $(date +%s) - start ))s"
