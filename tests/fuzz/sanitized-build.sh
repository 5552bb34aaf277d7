#!/usr/bin/env bash
# Configures and builds the sanitized tree: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (plus the fuzzer's coverage instrumentation), building only
# what the platform libraries' tests, the application tests marked SANITIZED on their
# qv_test line, the program itself and the fuzz targets need (see clang-tree-build.sh
# for how the tree is made, and when it skips or fails).
# Usage: sanitized-build.sh <source dir> <tree> <resources dir>
set -euo pipefail
src=$1
targets=$(cd "$src/tests/platform" && grep -rhoE 'qv_test\(kit_[a-z_]+' --include=CMakeLists.txt . |
          sed 's/qv_test(//' | sort -u)
targets="$targets $(cd "$src/tests/app" && grep -rhoE 'qv_test\([a-z_]+ +SANITIZED' --include=CMakeLists.txt . |
                   sed -E 's/qv_test\(([a-z_]+).*/\1/' | sort -u)"
targets="$targets qvcamera fuzz_plist fuzz_image fuzz_html fuzz_url fuzz_chat fuzz_messenger fuzz_photoindex fuzz_photofolder fuzz_package"
# shellcheck disable=SC2086
exec bash "$src/tests/support/clang-tree-build.sh" sanitized-build "$src" "$2" "$3" \
  "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link" \
  "-fsanitize=address,undefined" -DQV_BUILD_FUZZ=ON $targets
