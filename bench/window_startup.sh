#!/usr/bin/env bash
# Start-up, memory and idle processor time of the window program, on one
# virtual drive, as a first run (the window opens) in a fresh home folder.
#   bench/window_startup.sh [RUNS]          (default 7 runs, offscreen platform)
#   PLATFORM=xvfb bench/window_startup.sh   (a private Xvfb server)
# Per run: milliseconds from the start of the process to the first paint of
# the window; resident memory 3 s after the start; processor time spent in the
# 10 s that follow (all threads). Prints every run and the medians.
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

starts=() rss=() idle=()
for ((i = 1; i <= runs; i++)); do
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
  [ -n "$painted" ] || { echo "run $i: the window was never painted" >&2; cat "$log" >&2; exit 1; }
  start_ms=$(( (painted - begin) / 1000000 ))
  idle_ms=$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
  rss_mib=$(awk -v k="$kb" 'BEGIN {printf "%.1f", k / 1024}')
  echo "run $i: first paint ${start_ms} ms, RSS ${rss_mib} MiB, idle CPU ${idle_ms} ms / 10 s"
  starts+=("$start_ms"); rss+=("$rss_mib"); idle+=("$idle_ms")
  rm -rf "$home"
done
echo "median: first paint $(printf '%s\n' "${starts[@]}" | median) ms," \
  "RSS $(printf '%s\n' "${rss[@]}" | median) MiB," \
  "idle CPU $(printf '%s\n' "${idle[@]}" | median) ms / 10 s"
