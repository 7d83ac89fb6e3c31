#!/usr/bin/env bash
# corvantis-cli.exe under Wine says what the Linux build says: the drive table,
# the media and a quick erase of a virtual drive, compared byte for byte after
# Windows line ends (CR LF) are made LF. Standard output, standard error and
# the exit status are compared each on its own.
# Usage: cli_wine_compare_test.sh LINUX_CLI WINDOWS_CLI_EXE WINE
set -u
linux_cli=$1
windows_cli=$2
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for command in "drives" "media" "erase --quick --yes 0"; do
  # shellcheck disable=SC2086  # the command is split into its words on purpose
  "$linux_cli" --virtual-drive dvdr $command >"$work/linux.out" 2>"$work/linux.err" </dev/null
  echo "exit $?" >"$work/linux.status"
  # shellcheck disable=SC2086
  "$wine" "$windows_cli" --virtual-drive dvdr $command >"$work/wine.out" 2>"$work/wine.err" </dev/null
  echo "exit $?" >"$work/wine.status"
  sed -i 's/\r$//' "$work/wine.out" "$work/wine.err"
  same=1
  for part in out err status; do
    if ! cmp -s "$work/linux.$part" "$work/wine.$part"; then
      same=0
      echo "--- $command: standard $part differs (Linux, then Wine)"
      diff -u "$work/linux.$part" "$work/wine.$part"
    fi
  done
  if ((same)); then
    echo "=== $command: same on Linux and under Wine ($(cat "$work/linux.status"))"
    cat "$work/linux.out"
  else
    status=1
  fi
done
exit "$status"
