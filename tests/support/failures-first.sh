#!/usr/bin/env bash
# Runs a nested ctest (the arguments) and passes its output on line by line as it comes, so
# that an outer ctest that kills this script at its own time limit still logs what the run
# printed. When the run fails, the lines that say why (each failed case's assertion, any
# sanitizer report, the failed and timed-out entries) are printed once more at the end: a
# log cut down to its head and tail then still shows them, where they would otherwise sit
# in the middle of hundreds of lines of progress.
# With --limit, the run gets that many seconds (give it a little less than the outer limit):
# at the limit its whole process group is ended, and the output ends with the why-lines,
# the cases still running (from ctest's "Start N: name" and "k/n Test #N: name" lines) and
# a line saying the run ran out of its limit. No file is written.
# Usage: failures-first.sh [--limit SECONDS] <command> [arguments...]
set -uo pipefail
limit=
if [ "${1:-}" = --limit ]; then
  limit=$2
  shift 2
  if ! [[ $limit =~ ^-?[0-9]+$ ]]; then
    echo "failures-first: --limit takes whole seconds, not '$limit'" >&2
    exit 2
  fi
  # A run left with no time still starts, so that it ends as any run out of time does.
  [ "$limit" -ge 1 ] || limit=1
fi
# The run's end status follows its output on a line of its own, marked so that no output
# passes for it.
mark="failures-first-ended-$$-$RANDOM$RANDOM"
{
  if [ -n "$limit" ]; then
    # timeout puts the run in a process group of its own and ends that whole group at the
    # limit (with KILL 10 s later for what stays). An interrupt or TERM sent to ours no
    # longer reaches that group, so it is passed on.
    started=$SECONDS
    timeout -k 10 "$limit" "$@" &
    pid=$!
    trap 'kill -s INT "$pid" 2>/dev/null' INT
    trap 'kill -s TERM "$pid" 2>/dev/null' TERM
    wait "$pid"
    rc=$?
    # A passed-on signal ends the wait early; the run's own end comes later.
    while kill -0 "$pid" 2>/dev/null; do
      wait "$pid"
      rc=$?
    done
    # 124: the run ended at the limit; 137: something in it stayed until the KILL.
    ranOut=0
    if { [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; } && [ $((SECONDS - started)) -ge "$limit" ]; then
      ranOut=1
    fi
  else
    "$@"
    rc=$?
    ranOut=0
  fi
  echo "$mark $rc $ranOut"
} 2>&1 |
  # Debian's awk, mawk, waits for a whole block of input unless told it is interactive.
  mawk -W interactive -v mark="$mark" -v limit="$limit" '
  # Keeps a line that says why (as grep -A12 | head -n 200 would: "--" between groups).
  function keep() {
    if (last && n > last + 1 && kept < 200) why[++kept] = "--"
    if (kept < 200) why[++kept] = $0
    last = n
  }
  {
    at = index($0, mark " ")
    if (at) {
      split(substr($0, at + length(mark) + 1), status, " ")
      rc = status[1] + 0
      ranOut = status[2] + 0
      ended = 1
      if (at == 1) exit
      $0 = substr($0, 1, at - 1)   # a last line without its newline
    }
    print
    fflush()
    n++
    if ($0 ~ /(: Failure$|ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer|\*\*\*(Failed|Timeout|Exception))/) {
      after = 12
      keep()
    } else if (after > 0) {
      after--
      keep()
    }
    if ($1 == "Start" && $2 ~ /^[0-9]+:$/) {
      running[$2 + 0] = $3
      if ($2 + 0 > top) top = $2 + 0
    } else if ($1 ~ /^[0-9]+\/[0-9]+$/ && $2 == "Test" && $3 ~ /^#[0-9]+:$/) {
      delete running[substr($3, 2) + 0]
    }
    if (ended) exit
  }
  END {
    if (!ended) rc = 1   # the run was cut off before it could say how it ended
    if (rc != 0) {
      print "---- why it failed (repeated from its output above) ----"
      for (i = 1; i <= kept; i++) print why[i]
      for (i = 1; i <= top; i++) {
        if (ranOut && (i in running)) {
          if (!listed++) print "still running at the limit:"
          print "  " running[i]
        }
      }
      print "---- end of why ----"
    }
    if (ranOut) print "failures-first: the run ran out of its limit of " limit " s and was ended"
    exit rc
  }'
