#!/usr/bin/env bash
# corvantis-cli check-updates --download --json against the demo update server
# (scripts/demo_update_server.py) on the ready-made virtual drive "dvdr": both
# items found and downloaded with verified digests, the files and history.ini
# in the data folder; then with --bad-digest: nothing downloaded, no file left,
# exit status 10.
# Usage: check_updates_demo_test.sh CLI DEMO-SERVER
set -uo pipefail
cli=$1
demo=$2
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
check() {  # check WHAT CONDITION...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

start_server() {
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  python3 "$demo" --port "$port" "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    grep -q "demo update server" "$work/server.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the demo server did not start"; cat "$work/server.log"; exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=; }
run_cli() {  # run_cli HOME: the data folder is HOME/Documents/Corvantis
  HOME="$1" XDG_CONFIG_HOME="$1/.config" "$cli" --virtual-drive dvdr --json check-updates --download \
    --update-server "127.0.0.1:$port" --mirror-server "127.0.0.1:$port" >"$work/out.json" 2>"$work/err.txt"
}
field() {  # field INDEX KEY
  python3 -c "import json,sys; print(json.load(open('$work/out.json'))['items'][$1]['$2'])"
}

start_server
home="$work/home"; docs="$home/Documents"; mkdir -p "$docs"
run_cli "$home"; rc=$?
check "exit 0" [ "$rc" -eq 0 ]
check "program found 9.9.0" [ "$(field 0 version)" = "9.9.0" ]
check "program downloaded and verified" [ "$(field 0 downloaded)/$(field 0 verified)" = "True/True" ]
check "firmware section" [ "$(field 1 section)" = "virtual:dvdrCORVANT DVR-V16 WRITER  1.04" ]
check "firmware downloaded and verified" [ "$(field 1 downloaded)/$(field 1 verified)" = "True/True" ]
check "program file" cmp -s "$docs/Corvantis/CorvantisSetup.EXE" <(printf "#!/bin/sh\necho 'Corvantis demo setup 9.9.0: this demo installs nothing.'\n")
check "firmware file" [ -s "$docs/Corvantis/Flash-DVR-V16-1.05.exe" ]
check "history marks both downloaded" [ "$(grep -c '^bDownloadComplete=1' "$docs/Corvantis/history.ini")" = 2 ]
stop_server

start_server --bad-digest
badhome="$work/bad"; bad="$badhome/Documents"; mkdir -p "$bad"
run_cli "$badhome"; rc=$?
check "bad digest: exit 10 (found, not downloaded)" [ "$rc" -eq 10 ]
check "bad digest: nothing downloaded" [ "$(field 0 downloaded)/$(field 1 downloaded)" = "False/False" ]
check "bad digest: only the history in the data folder" [ "$(ls -A "$bad/Corvantis")" = "history.ini" ]
check "bad digest: items stay found" [ "$(grep -c '^bUpdateFound=1' "$bad/Corvantis/history.ini")" = 2 ]
check "bad digest: says why" grep -q "does not match its SHA-256 digest" "$work/err.txt"
exit $failed
