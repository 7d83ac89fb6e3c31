#!/usr/bin/env bash
# Start-up, memory and idle processor time of the window program, on one
# virtual drive, as a first run (the window opens) in a fresh home folder.
#   bench/window_startup.sh [RUNS]          (default 7 runs, offscreen platform)
#   PLATFORM=xvfb bench/window_startup.sh   (a private Xvfb server)
#   BASELINE=build/bench/bare_window bench/window_startup.sh
#                                           (each run starts the baseline too,
#                                            right before the program)
# Per run: milliseconds from the start of the process to the first paint of
# the window; resident memory 3 s after the start; processor time spent in the
# 10 s that follow (all threads). Prints every run and the medians; with a
# baseline also its medians, the ratio of the first-paint medians and the
# difference of the memory medians. WARMUP=1 (default) runs one start of each
# first that is not counted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${PROGRAM:-${BUILD_DIR:-$root/build}/src/app/corvantis}
runs=${1:-7}
[ -x "$program" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ "${PLATFORM:-offscreen}" = xvfb ]; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
else
  export QT_QPA_PLATFORM=offscreen
fi

cpu_ns() {  # processor time of every thread of process $1, in ns
  local sum=0 t
  for t in /proc/"$1"/task/*/schedstat; do
    sum=$((sum + $(cut -d' ' -f1 "$t")))
  done
  echo "$sum"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One start of program $1; with a label $2 it is printed and recorded in the
# arrays whose names begin with $3 (starts, rss, idle), else only run.
measure() {
  local program=$1 label=${2:-} prefix=${3:-} home log begin pid kb cpu0 cpu1 painted
  local start_ms idle_ms rss_mib
  home=$(mktemp -d)
  mkdir -m 700 "$home/run"
  log="$home/stderr"
  begin=$(date +%s%N)
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run \
    CORVANTIS_REPORT_FIRST_PAINT=1 "$program" --virtual-drive dvdr 2>"$log" &
  pid=$!
  sleep 3
  kb=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
  cpu0=$(cpu_ns $pid)
  sleep 10
  cpu1=$(cpu_ns $pid)
  kill $pid; wait $pid 2>/dev/null || true
  painted=$(awk '/^first-paint-epoch-ns/ {print $2}' "$log")
  [ -n "$painted" ] || { echo "${label:-warm-up}: the window was never painted" >&2; cat "$log" >&2; exit 1; }
  rm -rf "$home"
  [ -n "$label" ] || return 0
  start_ms=$(( (painted - begin) / 1000000 ))
  idle_ms=$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
  rss_mib=$(awk -v k="$kb" 'BEGIN {printf "%.1f", k / 1024}')
  echo "$label: first paint ${start_ms} ms, RSS ${rss_mib} MiB, idle CPU ${idle_ms} ms / 10 s"
  eval "${prefix}starts+=($start_ms); ${prefix}rss+=($rss_mib); ${prefix}idle+=($idle_ms)"
}

baseline=${BASELINE:-}
starts=() rss=() idle=() base_starts=() base_rss=() base_idle=()
if [ "${WARMUP:-1}" = 1 ]; then
  [ -z "$baseline" ] || measure "$baseline"
  measure "$program"
fi
for ((i = 1; i <= runs; i++)); do
  [ -z "$baseline" ] || measure "$baseline" "run $i baseline" base_
  measure "$program" "run $i" ""
done
m_start=$(printf '%s\n' "${starts[@]}" | median)
m_rss=$(printf '%s\n' "${rss[@]}" | median)
echo "median: first paint $m_start ms, RSS $m_rss MiB," \
  "idle CPU $(printf '%s\n' "${idle[@]}" | median) ms / 10 s"
if [ -n "$baseline" ]; then
  b_start=$(printf '%s\n' "${base_starts[@]}" | median)
  b_rss=$(printf '%s\n' "${base_rss[@]}" | median)
  echo "baseline median: first paint $b_start ms, RSS $b_rss MiB," \
    "idle CPU $(printf '%s\n' "${base_idle[@]}" | median) ms / 10 s"
  awk -v p="$m_start" -v b="$b_start" -v pr="$m_rss" -v br="$b_rss" 'BEGIN {
    printf "program / baseline: first paint %.2f x, RSS %+.1f MiB\n", p / b, pr - br }'
  # On a loaded machine the medians move with the load; the ratio within each
  # run (the two starts follow each other) and the fastest starts move less.
  ratios=()
  for ((i = 0; i < runs; i++)); do
    ratios+=("$(awk -v p="${starts[$i]}" -v b="${base_starts[$i]}" 'BEGIN {printf "%.3f", p / b}')")
  done
  fastest=$(printf '%s\n' "${starts[@]}" | sort -n | head -1)
  b_fastest=$(printf '%s\n' "${base_starts[@]}" | sort -n | head -1)
  echo "per-run ratio median: $(printf '%s\n' "${ratios[@]}" | median) x;" \
    "fastest starts: $fastest ms / $b_fastest ms =" \
    "$(awk -v p="$fastest" -v b="$b_fastest" 'BEGIN {printf "%.2f", p / b}') x"
fi
