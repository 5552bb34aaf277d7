#!/usr/bin/env bash
# Runs the cases of the ThreadSanitizer tree (see tsan-build.sh) whose threads are ours:
# the queues and the run loop, the HTTP client, the capture session, the collage queues
# and the version and activity checks, each case in a process of its own. The cases that
# hand work between our threads and let it go again (all but the camera's, which are
# slow) then run several times over in their process: a race between a last callback and
# the queue it runs on shows only in some runs. Any report the suppressions do not take
# (they name only system libraries' own races) ends its process at once with a failure,
# and any failed case fails this script (exit 1). Only a missing tree skips (exit 77).
# The two runs share the time limit ctest gives this script (passed as <limit>, in
# seconds): each gets what is left of it but a minute, so that a run out of time still
# ends with why it failed and the cases it was running, before ctest kills this script.
# Usage: run-tsan-tests.sh <tree> <limit> [repeats]
set -euo pipefail
tree=$1
deadline=$(( $(date +%s) + $2 - 60 ))
repeats=${3:-10}
if [ ! -f "$tree/build.ninja" ]; then
  echo "run-tsan-tests: no tsan tree, skipping"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
# second_deadlock_stack: a lock-order inversion shows where each of its locks was taken.
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$here/tsan-suppressions.txt:halt_on_error=1:exitcode=66:second_deadlock_stack=1}
suites="RunLoopTest ProgramExitTest MainThreadReleaseTest HttpClientTest HttpRedirectTest CaptureTest CollageQueues UpdaterTest"
repeated="RunLoopTest MainThreadReleaseTest HttpClientTest CollageQueues UpdaterTest"
# A suite renamed or moved would otherwise pass by running nothing.
for suite in $suites; do
  count=$(ctest --test-dir "$tree" -N -R "^$suite\\." | sed -n 's/^Total Tests: //p')
  if [ "${count:-0}" -eq 0 ]; then
    echo "run-tsan-tests: no cases of $suite in $tree" >&2
    exit 1
  fi
done
cores=$(nproc)
start=$(date +%s)
failures_first="$here/../support/failures-first.sh"
bash "$failures_first" --limit $(( deadline - $(date +%s) )) \
  ctest --test-dir "$tree" -R "^(${suites// /|})\\." -j "$cores" --output-on-failure --timeout 600 ||
  { echo "run-tsan-tests: failed" >&2; exit 1; }
GTEST_REPEAT=$repeats bash "$failures_first" --limit $(( deadline - $(date +%s) )) \
  ctest --test-dir "$tree" -R "^(${repeated// /|})\\." -j "$cores" --output-on-failure --timeout 600 ||
  { echo "run-tsan-tests: failed when repeated $repeats times" >&2; exit 1; }
echo "run-tsan-tests: ran in $(( $(date +%s) - start ))s"
