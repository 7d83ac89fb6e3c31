#!/usr/bin/env bash
# Builds everything and runs the whole test suite (ctest), then a Release build
# of the part without Qt, then the Windows build with its tests under Wine
# (scripts/test-windows.sh), then the fuzz targets for a bounded time
# (scripts/fuzz.sh). Arguments go to the Linux ctest. Every build treats
# warnings as errors (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
(
  cd "$build_dir"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
)

# A Release build, as a packager configures it (-O3), warnings as errors, so
# that what the optimiser warns about cannot come back unseen. To keep the time
# small only the part without Qt: the drive layer, the erase and label logic,
# the command-line programs and their tests (own build folder).
release_start=$(date +%s)
BUILD_DIR=${RELEASE_BUILD_DIR:-$root/build-release} "$root/scripts/build.sh" \
  -DCMAKE_BUILD_TYPE=Release -DCORVANTIS_BUILD_GUI=OFF -DCORVANTIS_BUILD_BENCH=OFF
echo "release: build $(($(date +%s) - release_start)) s"

# The Windows build and its tests under Wine (own build folder and prefix);
# skipped with a message when the toolchain is missing.
"$root/scripts/test-windows.sh"

# The fuzz targets under the sanitizers, for a bounded time (own build folder).
"$root/scripts/fuzz.sh"
