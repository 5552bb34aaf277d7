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
exec "$@"
