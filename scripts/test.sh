#!/usr/bin/env bash
# Builds everything and runs the whole test suite (ctest), then the Windows build
# with its tests under Wine (scripts/test-windows.sh), then the fuzz targets for
# a bounded time (scripts/fuzz.sh). Arguments go to the Linux ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"

# The Windows build and its tests under Wine (own build folder and prefix);
# skipped with a message when the toolchain is missing.
"$root/scripts/test-windows.sh"

# The fuzz targets under the sanitizers, for a bounded time (own build folder).
"$root/scripts/fuzz.sh"
