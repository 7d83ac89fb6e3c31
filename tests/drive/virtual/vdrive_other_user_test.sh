#!/usr/bin/env bash
# The served drive and another local user: with no runtime folder the socket
# lies in the user's private folder, which neither the server nor the preload
# library uses when another user made it (or a link, or a folder open to
# others); each end checks the user at the other end of the connection.
# Needs root to make the second account (skipped otherwise, status 77).
# usage: vdrive_other_user_test.sh SERVER PRELOAD CHECK
set -euo pipefail
server=$1 preload=$2 check=$3
if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
  echo "skipped: needs root, useradd and runuser to act as a second local user"
  exit 77
fi
other=corvantis-probe
# useradd refuses while another one holds the account files (a test beside
# this one making its own account): try again for a while.
for _ in $(seq 20); do
  id -u "$other" >/dev/null 2>&1 && break
  useradd --system --no-create-home --shell /usr/sbin/nologin "$other" 2>/dev/null || sleep 0.5
done
id -u "$other" >/dev/null
other_uid=$(id -u "$other")
me=$(id -u)

# A temporary folder of its own stands in for /tmp (sticky, open to all).
work=$(mktemp -d)
chmod 1777 "$work"
pids=()
cleanup() {
  # runuser does not pass its signal on: the other user's servers of this
  # test (their command lines name the work folder) are ended by name.
  pkill -TERM -u "$other" -f -- "$work/" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pkill -KILL -u "$other" -f -- "$work/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
unset XDG_RUNTIME_DIR CORVANTIS_VDRIVE_SOCKET
export TMPDIR=$work
private=$work/corvantis-$me
as_other() { runuser -u "$other" -- env TMPDIR="$work" "$@"; }
wait_socket() { for _ in $(seq 100); do [ -S "$1" ] && return 0; sleep 0.1; done; return 1; }
expect() {  # expect FILE TEXT: the refusal names what it should
  grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "no '$2' in $1"; }
}

# The other user plants the private folder (mode 0777) and serves a drive of
# their own in it.
as_other mkdir -m 0777 "$private"
as_other "$server" serve dvdr --socket "$private/vdrive.sock" >"$work/other.out" 2>"$work/other.err" &
pids+=($!)
wait_socket "$private/vdrive.sock" || { cat "$work/other.err" >&2; fail "the other user's server did not start"; }

# The owner's server refuses the folder, naming its owner; it is not "already served".
if "$server" serve dvdr >"$work/mine.out" 2>"$work/mine.err"; then fail "served in a foreign folder"; fi
expect "$work/mine.err" "$private belongs to user $other (uid $other_uid), not to you"

# The library refuses it too, before connecting.
if CORVANTIS_VDRIVE_NODE=/dev/sr77 LD_PRELOAD=$preload "$check" >/dev/null 2>"$work/client.err"; then
  fail "the library used the foreign folder"
fi
expect "$work/client.err" "$private belongs to another user (owner: user $other (uid $other_uid))"

# Named directly, the foreign server is found out by its credentials; its
# server in turn turns the connection away.
if CORVANTIS_VDRIVE_SOCKET=$private/vdrive.sock CORVANTIS_VDRIVE_NODE=/dev/sr77 LD_PRELOAD=$preload \
  "$check" >/dev/null 2>"$work/direct.err"; then
  fail "the library talked to another user's server"
fi
expect "$work/direct.err" "the socket $private/vdrive.sock is served by user $other (uid $other_uid), not by you"
for _ in $(seq 50); do grep -q "refused a connection" "$work/other.err" && break; sleep 0.1; done
expect "$work/other.err" "refused a connection from user root (uid 0): the drive is served to its own user only"

# A link in place of the folder, and a folder of the owner's open to others.
kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true; pids=()
rm -rf "$private"
as_other mkdir -m 0700 "$work/elsewhere"
as_other ln -s "$work/elsewhere" "$private"
if "$server" serve dvdr >/dev/null 2>"$work/link.err"; then fail "served through a link"; fi
expect "$work/link.err" "$private is a symbolic link (owned by user $other (uid $other_uid)), not a folder"
rm -f "$private"
mkdir -m 0755 "$private"
if "$server" serve dvdr >/dev/null 2>"$work/open.err"; then fail "served in a folder open to others"; fi
expect "$work/open.err" "$private may be used by other users (mode 0755, not 0700)"
rmdir "$private"

# With the path free, the server makes the folder its own and serves; the
# library reaches it, and a connection of the other user is turned away.
"$server" serve dvdr >"$work/serve.out" 2>"$work/serve.err" &
pids+=($!)
wait_socket "$private/vdrive.sock" || { cat "$work/serve.err" >&2; fail "the server did not start"; }
[ "$(stat -c '%a %u %F' "$private")" = "700 $me directory" ] || fail "the private folder is $(stat -c '%a %u %F' "$private")"
CORVANTIS_VDRIVE_NODE=/dev/sr77 LD_PRELOAD=$preload "$check" || fail "the owner's own drive"
# The other user can reach a socket only where its permissions let them: here
# one beside, opened up on purpose, to show the server's own check.
"$server" serve dvdr --socket "$work/open.sock" >/dev/null 2>"$work/open-serve.err" &
pids+=($!)
wait_socket "$work/open.sock" || fail "the second server did not start"
chmod 0777 "$work/open.sock"
if as_other env CORVANTIS_VDRIVE_SOCKET="$work/open.sock" CORVANTIS_VDRIVE_NODE=/dev/sr77 \
  LD_PRELOAD="$preload" "$check" >/dev/null 2>"$work/other-client.err"; then
  fail "another user used the drive"
fi
for _ in $(seq 50); do grep -q "refused a connection" "$work/open-serve.err" && break; sleep 0.1; done
expect "$work/open-serve.err" "refused a connection from user $other (uid $other_uid)"
echo "other-user checks passed"
