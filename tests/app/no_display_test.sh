#!/usr/bin/env bash
# Without a display (ssh, a text console) help and version are printed as
# anywhere else; any other start says in one line that there is no display and
# fails, never aborting.
#   no_display_test.sh PATH-TO-corvantis
set -uo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
failed=0

# run NAME DISPLAY-VALUE ARGS...: the program in a session without a display
# (or with DISPLAY naming one that is not there), in a home of its own.
run() {
  local display=$1
  shift
  local -a unset=(-u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY)
  local -a set=()
  [[ -n $display ]] && set=(DISPLAY="$display")
  env "${unset[@]}" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    "${set[@]}" "$program" "$@" >"$home/out" 2>"$home/err"
  status=$?
}

expect() {  # expect WHAT CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what (exit $status)"
    echo "--- stdout"; cat "$home/out"; echo "--- stderr"; cat "$home/err"
    failed=1
  fi
}

run "" --help
expect "--help exits 0" test "$status" -eq 0
expect "--help prints the usage" grep -q '^Usage: corvantis' "$home/out"
expect "--help writes no error" test ! -s "$home/err"

run "" --version
expect "--version exits 0" test "$status" -eq 0
expect "--version prints the version" grep -Eq '^corvantis [0-9]+\.[0-9]+' "$home/out"

run "" -h --virtual-drive dvdr
expect "-h with other options exits 0" test "$status" -eq 0

run ""
expect "a plain start fails with 1" test "$status" -eq 1
expect "a plain start says so in one line" test "$(wc -l <"$home/err")" -eq 1
expect "the line names the missing display" \
  grep -q '^corvantis: there is no display to open the window on' "$home/err"

run "" --no-such-option
expect "a wrong option is reported as such" test "$status" -eq 2
expect "the wrong option is named" grep -q 'unknown argument --no-such-option' "$home/err"

# DISPLAY set, but no X server behind it: Qt's platform plugin gives up.
run ":173" --virtual-drive dvdr
expect "an unreachable display fails with 1" test "$status" -eq 1
expect "an unreachable display is one line" test "$(wc -l <"$home/err")" -eq 1
expect "the line says the window cannot be shown" \
  grep -q '^corvantis: the window cannot be shown: ' "$home/err"

[[ $failed -eq 0 ]] && echo "help, version and the refusals without a display as expected"
exit $failed
