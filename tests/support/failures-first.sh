#!/usr/bin/env bash
# Runs a nested ctest (the arguments) and prints what it printed. When it fails, the lines
# that say why (each failed case's assertion, any sanitizer report, the failed and timed-out
# entries) come first: a log cut down to its head and tail then still shows them, where
# they would otherwise sit in the middle of hundreds of lines of progress.
# Usage: failures-first.sh <command> [arguments...]
set -uo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "---- why it failed (its whole output follows) ----"
  grep -E -A12 '(: Failure$|ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer|\*\*\*(Failed|Timeout|Exception))' "$out" |
    head -n 200
  echo "---- end of why ----"
fi
cat "$out"
exit "$rc"
