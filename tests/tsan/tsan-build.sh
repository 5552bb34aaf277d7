#!/usr/bin/env bash
# Configures and builds the ThreadSanitizer tree: clang with -fsanitize=thread, building
# only the test programs whose cases drive threads of our own (the queues and the run
# loop, the HTTP client, the capture session, the collage queues, the version and
# activity checks; the collage queues' program is one of this tree's own, see
# CMakeLists.txt). OpenCV's worker threads are off in that tree (the test main turns
# them off): its thread pool hands work over in ways the sanitizer cannot see. See
# clang-tree-build.sh for how the tree is made, and when it skips or fails.
# Usage: tsan-build.sh <source dir> <tree> <resources dir>
set -euo pipefail
src=$1
exec bash "$src/tests/support/clang-tree-build.sh" tsan-build "$src" "$2" "$3" \
  "-fsanitize=thread" "-fsanitize=thread" -DQV_TSAN=ON \
  kit_foundation_tests kit_http_tests kit_media_capture_tests tsan_collage_tests app_services_notices_tests
