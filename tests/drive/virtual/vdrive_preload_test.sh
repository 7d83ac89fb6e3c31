#!/usr/bin/env bash
# A served virtual drive reached through the preload library from a C program
# that uses the node as a SCSI generic device (vdrive_preload_check.c); the
# library refuses a node that exists, and says so when no server runs; a second
# server leaves a live socket alone.
# usage: vdrive_preload_test.sh SERVER PRELOAD CHECK
set -euo pipefail
server=$1 preload=$2 check=$3
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

sock=$work/drive.sock
"$server" serve dvdr --socket "$sock" >"$work/server.out" 2>&1 &
pid=$!
for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.1; done
[ -S "$sock" ] || { cat "$work/server.out" >&2; fail "the server did not start"; }

run() { LD_PRELOAD=$preload CORVANTIS_VDRIVE_SOCKET=$sock "$@"; }

CORVANTIS_VDRIVE_NODE=/dev/sr77 run "$check" || fail "the preload checks"

if CORVANTIS_VDRIVE_NODE=/dev/null run "$check" >/dev/null 2>"$work/exists.err"; then
  fail "a node that exists was taken"
fi
grep -q "/dev/null exists on this system" "$work/exists.err" || fail "no word about the existing node"

if "$server" serve dvdr --socket "$sock" >/dev/null 2>"$work/second.err"; then
  fail "a second server took the socket"
fi
grep -q "a virtual drive is already served on $sock" "$work/second.err" || fail "no word about the live server"
CORVANTIS_VDRIVE_NODE=/dev/sr77 run "$check" >/dev/null || fail "the first server stopped serving"

kill "$pid"
wait "$pid" || fail "the server did not stop cleanly"
pid=
[ ! -e "$sock" ] || fail "the server left its socket behind"
if CORVANTIS_VDRIVE_NODE=/dev/sr77 run "$check" >/dev/null 2>"$work/none.err"; then
  fail "opened with no server"
fi
grep -q "no virtual drive is served on $sock" "$work/none.err" || fail "no word about the missing server"
echo "preload route checks passed"
