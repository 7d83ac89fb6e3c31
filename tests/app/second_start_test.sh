#!/usr/bin/env bash
# A second start of the window program hands over to the running one and ends;
# the running one goes on. The instance socket is the user's alone.
#   second_start_test.sh PATH-OF-corvantis
set -euo pipefail
program=$1
home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen

"$program" --virtual-drive dvdr 2>"$home/first.log" &
pid=$!
socket=
for _ in $(seq 100); do
  socket=$(find "$home/run" -maxdepth 1 -type s -name 'Corvantis-*' | head -n 1)
  [ -n "$socket" ] && break
  sleep 0.1
done
[ -n "$socket" ] || { echo "FAIL: the first instance made no socket"; cat "$home/first.log"; exit 1; }
mode=$(stat -c %a "$socket")
[ "${mode: -2}" = "00" ] || { echo "FAIL: socket mode $mode lets others in"; exit 1; }

start=$(date +%s%N)
timeout 20 "$program" --virtual-drive dvdr || { echo "FAIL: second start exited with $?"; exit 1; }
took=$(( ($(date +%s%N) - start) / 1000000 ))
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the first instance ended"; exit 1; }
echo "second start handed over and ended after $took ms"
echo "1 passed, 0 failed"
