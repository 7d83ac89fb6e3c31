#!/usr/bin/env bash
# Builds the program and starts its window on a ready-made virtual drive, so no
# optical drive is needed. Arguments go to the program (for example another
# --virtual-drive NAME). Without a desktop, run it as: xvfb-run scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no desktop to show the window on; try: xvfb-run scripts/run.sh" >&2
  exit 1
fi
exec "$build_dir/src/app/corvantis" --virtual-drive dvdr "$@"
