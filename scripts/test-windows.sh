#!/usr/bin/env bash
# The Windows build (Debian's mingw-w64) of everything that needs no Qt, and its
# tests under Wine: its own build folder (${WIN_BUILD_DIR:-build-win}) and a
# throw-away Wine prefix, headless. Compares corvantis-cli.exe with the Linux
# build's corvantis-cli (${BUILD_DIR:-build}) when that was built. Skipped, with
# a message, when the cross compiler or Wine is missing. Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${WIN_BUILD_DIR:-$root/build-win}
linux_build=${BUILD_DIR:-$root/build}

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "windows: skipped: the cross compiler x86_64-w64-mingw32-g++-posix is not installed (scripts/setup.sh installs it)"
  exit 0
fi
wine=$(command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
if [ -z "$wine" ]; then
  echo "windows: skipped: wine64 is not installed (scripts/setup.sh installs it); the Windows tests need it"
  exit 0
fi

start=$(date +%s)
linux_cli=()
if [ -x "$linux_build/src/cli/corvantis-cli" ]; then
  linux_cli=(-DCORVANTIS_LINUX_CLI="$linux_build/src/cli/corvantis-cli")
fi
BUILD_DIR=$build_dir "$root/scripts/build.sh" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCORVANTIS_WERROR=ON "${linux_cli[@]}"
built=$(date +%s)

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
wineserver=$(dirname "$wine")/wineserver
# The prefix's own server is stopped before its folder goes.
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" "$@"
echo "windows: build $((built - start)) s, tests under Wine $(($(date +%s) - built)) s"
