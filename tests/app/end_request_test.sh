#!/usr/bin/env bash
# SIGTERM (logout, shutdown) and SIGINT (Ctrl-C) end the idle window program in
# good order: it leaves its event loop and exits with 0, not killed by the
# signal.
#   end_request_test.sh PATH-TO-corvantis
set -uo pipefail
program=$1
home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen
failed=0
# Job control: the shell would start the background program with SIGINT
# ignored, and an ignored signal stays ignored.
set -m
for signal in TERM INT; do
  : >"$home/stderr"
  CORVANTIS_REPORT_FIRST_PAINT=1 "$program" --virtual-drive dvdr 2>"$home/stderr" &
  pid=$!
  for _ in $(seq 100); do
    grep -q first-paint-epoch-ns "$home/stderr" && break
    sleep 0.1
  done
  grep -q first-paint-epoch-ns "$home/stderr" || { echo "FAIL: never painted"; cat "$home/stderr"; exit 1; }
  # The window's thread holds neither signal back: the programs it starts (a
  # setup program, the mail program) get them as usual.
  blocked=$(awk '/^SigBlk:/ {print $2}' "/proc/$pid/status")
  if (( (16#$blocked & 0x4002) != 0 )); then
    echo "FAIL: the window's thread holds SIGTERM or SIGINT back (SigBlk $blocked)"
    failed=1
  fi
  kill -s "$signal" "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: SIG$signal did not end the program"
    failed=1
    kill -9 "$pid"
  fi
  wait "$pid"
  status=$?
  pid=
  if [ "$status" -ne 0 ]; then
    echo "FAIL: after SIG$signal the program exited with $status (killed: >128)"
    cat "$home/stderr"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "SIGTERM and SIGINT end the idle program with status 0"
exit $failed
