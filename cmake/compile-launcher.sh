#!/bin/sh
# Every compile of the build runs through here, then through ccache when the build found
# it (the first argument is then ccache, the rest the compiler's command line).
# QV_WERROR=1 in the build's environment turns compiler warnings into errors: the test
# command sets it, the run command does not. The flag is added only here, at the moment of
# compiling, and never written into the build's own command lines, so both commands share
# one tree and neither finds the objects the other built out of date.
if [ "${QV_WERROR:-}" = 1 ]; then
  exec "$@" -Werror
fi
# Without it, an object whose compile warned is dated back to 1970: the next build
# compiles it again (from the cache, showing the warning again), so the test command
# still fails on it after a run command built it.
log=$(mktemp) || exec "$@"
"$@" 2>"$log"
rc=$?
cat "$log" >&2
if [ "$rc" = 0 ] && grep -q 'warning:' "$log"; then
  object=
  while [ $# -gt 0 ]; do
    [ "$1" = -o ] && [ $# -gt 1 ] && object=$2
    shift
  done
  [ -n "$object" ] && touch -d @0 "$object"
fi
rm -f "$log"
exit "$rc"
