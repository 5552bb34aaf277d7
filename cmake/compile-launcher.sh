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
# Whether it warned is not read from the compiler's words: they come in the user's
# language. A compile that said anything at all is done once more with -Werror, its output
# and its files going nowhere, and the object is dated back when that compile fails, as
# the test command's would.
log=$(mktemp) || exec "$@"
"$@" 2>"$log"
rc=$?
cat "$log" >&2
if [ "$rc" = 0 ] && [ -s "$log" ] && scratch=$(mktemp -d); then
  # The same command line, with the object and the dependency file in the scratch folder
  # (files the compiler names after the object land there too).
  object=
  previous=
  for arg do
    shift
    case $previous in
      -o) object=$arg; set -- "$@" "$scratch/object.o" ;;
      -MF) set -- "$@" "$scratch/object.d" ;;
      *) set -- "$@" "$arg" ;;
    esac
    previous=$arg
  done
  if [ -n "$object" ] && ! "$@" -Werror >/dev/null 2>&1; then
    touch -d @0 "$object"
  fi
  rm -rf "$scratch"
fi
rm -f "$log"
exit "$rc"
