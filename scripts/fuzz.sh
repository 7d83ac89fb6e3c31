#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under the address and undefined-
# behaviour sanitizers in their own build folder and runs each for a bounded
# time: CORVANTIS_FUZZ_SECONDS (default 60; 0 skips the run). The corpus stays
# in the build folder, so later runs go on from what earlier ones found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${CORVANTIS_FUZZ_SECONDS:-60}
lock=${CORVANTIS_BUILD_LOCK:-/tmp/corvantis-build.lock}

if [ "$seconds" = 0 ]; then
  echo "fuzz: skipped (CORVANTIS_FUZZ_SECONDS=0)"
  exit 0
fi

targets=(media_queries_fuzz virtual_config_fuzz update_answer_fuzz)

# The Qt libraries are configured (the update answer target needs them), but
# only the fuzz targets and what they link are built.
(
  exec 9>"$lock"
  flock 9
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -G Ninja \
    -DCORVANTIS_BUILD_FUZZ=ON -DCORVANTIS_SANITIZE=ON -DCORVANTIS_BUILD_GUI=ON -DCORVANTIS_WERROR=ON \
    -DCORVANTIS_BUILD_TESTS=OFF -DCORVANTIS_BUILD_BENCH=OFF >/dev/null
  cmake --build "$fuzz_dir" -j "$(nproc)" --target "${targets[@]}"
)

for target in "${targets[@]}"; do
  corpus="$fuzz_dir/corpus/$target"
  log="$fuzz_dir/$target.log"
  mkdir -p "$corpus"
  # A dictionary and seeds, where a target has them in the source tree. New
  # inputs go to the first folder named, the build folder's corpus.
  options=()
  seeds=()
  if [ -f "$root/fuzz/$target.dict" ]; then options+=(-dict="$root/fuzz/$target.dict"); fi
  if [ -d "$root/fuzz/seeds/$target" ]; then seeds+=("$root/fuzz/seeds/$target"); fi
  echo "fuzz: $target for $seconds s"
  # A sanitizer report (undefined behaviour included) ends the run with a
  # non-zero status and leaves the input that caused it in the fuzz folder.
  if ! (cd "$fuzz_dir" &&
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 flock "$lock" "$fuzz_dir/fuzz/$target" \
          -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1); then
    tail -n 40 "$log"
    echo "fuzz: $target failed (log: $log)"
    exit 1
  fi
  # Executions and coverage: the final stats and the last status line (cov:).
  grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done [0-9]+ runs)" "$log" || true
  grep -E "^#[0-9]+" "$log" | tail -n 1 || true
done
