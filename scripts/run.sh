#!/usr/bin/env bash
# Builds the program and starts it on a ready-made virtual drive.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
echo "run: the window program is not built yet; see the issues" >&2
exit 1
