#!/bin/sh
# Runs a test program under a fresh virtual X display; exit 77 (skip) when none can be
# started here. The server does not reset when its last client leaves (-noreset): a
# reset between two tests' windows races the next test's connection.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not installed: skipped"; exit 77; }
log=$(mktemp)
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@" 2>"$log"
rc=$?
cat "$log" >&2
if [ $rc -ne 0 ] && grep -q "Xvfb failed to start" "$log"; then
  rm -f "$log"
  echo "no virtual display could be started: skipped"
  exit 77
fi
rm -f "$log"
exit $rc
