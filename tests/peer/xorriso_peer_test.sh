#!/usr/bin/env bash
# Holds the virtual drive against an independent burning program: xorriso
# (libburn) writes two sessions of files to a blank virtual disc through the
# preload library, shows the table of contents after each, reads both back
# (listing, MD5 of files and sessions, extraction), and a fresh server started
# from the overlay the drive saved shows the same disc.
#
# usage: xorriso_peer_test.sh SERVER PRELOAD CLI MEDIUM
#   MEDIUM: dvd-r, dvd+r or cd-r (written in TAO)
# With CORVANTIS_PEER_TRANSCRIPTS=FOLDER the xorriso runs are kept there as
# xorriso-MEDIUM.txt, and the commands the drive did not know are listed.
set -euo pipefail
server=$1 preload=$2 cli=$3 medium=$4
fail() { echo "FAILED ($medium): $*" >&2; exit 1; }
command -v xorriso >/dev/null || fail "xorriso is not installed; run scripts/setup.sh"

work=$(mktemp -d)
pid=
stop_server() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" || fail "the server did not stop cleanly: $(cat "$work/server.out")"
    pid=
  fi
}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A node that does not exist on this machine (the library refuses any other).
node=
for n in 7 8 9 17 27 37 47 57 67 77 87 97; do
  if [ ! -e "/dev/sr$n" ]; then node=/dev/sr$n; break; fi
done
[ -n "$node" ] || fail "every candidate node exists"

# A CD is written track at once and leaves a real CD's gap between sessions.
write_type=()
cd_gaps=
if [ "$medium" = cd-r ]; then
  write_type=(-write_type tao)
  cd_gaps="cd-session-gaps = yes"
fi

cat >"$work/drive.vdrive" <<EOF
drive = dvd-writer
vendor = CORVANT
product = DVR-V16 WRITER
revision = 1.04
medium = $medium
overlay = drive.overlay
$cd_gaps
EOF

# Two sessions of files: the second adds a folder and replaces nothing.
mkdir -p "$work/in1" "$work/in2"
head -c 300000 /dev/urandom >"$work/in1/a.bin"
echo "first session" >"$work/in1/b.txt"
head -c 500000 /dev/urandom >"$work/in2/c.bin"
echo "second session" >"$work/in2/d.txt"

sock=$work/drive.sock
start_server() {
  "$server" serve "$work/drive.vdrive" --socket "$sock" --log >"$work/server.out" 2>>"$work/server.log" &
  pid=$!
  for _ in $(seq 100); do [ -S "$sock" ] && return; sleep 0.1; done
  fail "the server did not start: $(cat "$work/server.out")"
}

transcript=$work/transcript.txt
: >"$transcript"
# Runs xorriso against the virtual drive; its output goes to $work/last.txt
# and, behind the command line, to the transcript.
xo() {
  echo "\$ xorriso $*" | sed -e "s|$work|WORK|g" >>"$transcript"
  local status=0
  LD_PRELOAD=$preload CORVANTIS_VDRIVE_NODE=$node CORVANTIS_VDRIVE_SOCKET=$sock \
    timeout 60 xorriso "$@" >"$work/last.txt" 2>&1 || status=$?
  sed -e "s|$work|WORK|g" "$work/last.txt" >>"$transcript"
  echo >>"$transcript"
  return $status
}
expect() {
  grep -qF -- "$1" "$work/last.txt" || { cat "$work/last.txt" >&2; fail "xorriso did not say: $1"; }
}
toc_sessions() { grep -F "ISO session  :" "$work/last.txt"; }

start_server

# Session N adds the folder inN as /sN; the table of contents follows.
write_session() {
  local n=$1
  xo -md5 on "${write_type[@]}" -dev "$node" -map "$work/in$n" "/s$n" -commit -toc ||
    { cat "$work/last.txt" >&2; fail "writing session $n"; }
  expect "Writing to '$node' completed successfully."
  expect "ISO session  :   1 ,         0 ,"
  expect "ISO session  :   $n ,"
  expect "Media status : is written , is appendable"
}
write_session 1
expect "Media summary: 1 session,"
write_session 2
expect "Media summary: 2 sessions,"
toc_after_two=$(toc_sessions)
second_start=$(echo "$toc_after_two" | awk -F, '/session  :   2/ {gsub(/ /, "", $2); print $2}')
summary=$(grep -F "Media summary:" "$work/last.txt" | tail -1)

# Both sessions read back: the newest as loaded, the first on its own.
rm -rf "$work/out"
xo -md5 on -indev "$node" -ls / -- -ls /s1 /s2 -- -check_md5_r FAILURE / -- \
  -check_md5 FAILURE -- -osirrox on -extract / "$work/out" ||
  { cat "$work/last.txt" >&2; fail "reading both sessions back"; }
for name in "'s1'" "'s2'" "'a.bin'" "'b.txt'" "'c.bin'" "'d.txt'"; do expect "$name"; done
expect "File contents and their MD5 checksums match."
expect "Ok, session data match recorded md5."
diff -r "$work/in1" "$work/out/s1" >/dev/null || fail "the first session's files differ"
diff -r "$work/in2" "$work/out/s2" >/dev/null || fail "the second session's files differ"

xo -md5 on -load session 1 -indev "$node" -ls / -- -check_md5_r FAILURE / -- -check_md5 FAILURE -- ||
  { cat "$work/last.txt" >&2; fail "reading the first session back"; }
expect "Ok, session data match recorded md5."
if grep -qF "'s2'" "$work/last.txt"; then fail "the first session shows the second's folder"; fi

stop_server

# The overlay the drive saved: two closed tracks, one per session, the second
# where xorriso found the second session.
overlay=$work/drive.overlay
[ -s "$overlay" ] || fail "no overlay was saved"
head -c 200 "$overlay" | grep -aqx "medium $medium" || fail "the overlay names another medium"
track1=$(grep -a -m1 "^track 1 1 " "$overlay") || fail "no first track in the overlay"
track2=$(grep -a -m1 "^track 2 2 " "$overlay") || fail "no second track in the overlay"
read -r _ _ _ start1 size1 recorded1 state1 _ <<<"$track1"
read -r _ _ _ start2 size2 recorded2 state2 _ <<<"$track2"
[ "$start1" = 0 ] && [ "$state1" = 0 ] && [ "$size1" = "$recorded1" ] ||
  fail "the first track is not closed at 0: $track1"
[ "$start2" = "$second_start" ] && [ "$state2" = 0 ] && [ "$size2" = "$recorded2" ] ||
  fail "the second track is not closed at $second_start: $track2"

# Our own drive layer reads the same overlay as an appendable disc.
json=$("$cli" --json media --virtual-drive "$work/drive.vdrive")
echo "$json" | grep -q '"discState": "appendable"' || fail "corvantis-cli: $json"

# A fresh server from the overlay: the same sessions, the data intact.
start_server
xo -md5 on -indev "$node" -toc -check_md5_r FAILURE / -- ||
  { cat "$work/last.txt" >&2; fail "reading the saved overlay back"; }
[ "$(toc_sessions)" = "$toc_after_two" ] || fail "the table of contents changed after a restart"
expect "$summary"
expect "File contents and their MD5 checksums match."
stop_server

if [ -n "${CORVANTIS_PEER_TRANSCRIPTS:-}" ]; then
  cp "$transcript" "$CORVANTIS_PEER_TRANSCRIPTS/xorriso-$medium.txt"
  # Every opcode xorriso sent (with how often), then the commands refused.
  {
    echo "# opcodes sent"
    cut -c1-2 "$work/server.log" | sort | uniq -c
    echo "# refused (sense key 5/20/00 is an unknown command)"
    grep -F "check condition" "$work/server.log" | sort | uniq -c || true
  } >"$CORVANTIS_PEER_TRANSCRIPTS/xorriso-$medium-commands.txt"

fi
echo "xorriso wrote, listed and verified two sessions on a virtual $medium"
