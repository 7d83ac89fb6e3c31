#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}, warnings as errors
# (CORVANTIS_WERROR). Extra arguments go to cmake's configure step, after that
# setting (-DCORVANTIS_WERROR=OFF turns it off). Builds on this machine are
# serialised through a lock file, so two checkouts never compile at the same time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
lock=${CORVANTIS_BUILD_LOCK:-/tmp/corvantis-build.lock}

exec 9>"$lock"
flock 9
cmake -S "$root" -B "$build_dir" -G Ninja -DCORVANTIS_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
