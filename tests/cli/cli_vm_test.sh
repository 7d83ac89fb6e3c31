#!/usr/bin/env bash
# Runs corvantis-cli inside a small QEMU guest against QEMU's own emulated
# drives: a CD-sized image on /dev/sr0, a DVD-sized image on /dev/sr1 and an
# empty drive on /dev/sr2, on the controller BUS (scsi, ide or sata; scsi
# when not given). `drives` must list all three with QEMU's identity and the
# bus, `media` must classify each: the CD image as CD-ROM (3), the DVD image as
# DVD-ROM (16). Usage: cli_vm_test.sh CLI RUN-IN-VM [BUS]
# Exit 77 (skipped) when the VM runner is missing or the VM cannot start.
set -uo pipefail
cli=$1
runner=${CORVANTIS_RUN_IN_VM:-${2:-}}
bus=${3:-scsi}
case "$bus" in
  scsi) bus_name=SCSI ;;
  ide) bus_name=ATAPI ;;
  sata) bus_name=SATA ;;
  *) echo "unknown bus: $bus"; exit 2 ;;
esac

source "$(dirname "$0")/vm_test_common.sh" "corvantis command-line test"
# QEMU reports a DVD for anything above 737,280,000 bytes.
truncate -s 2G "$work/dvd.img"

failed=0
run() {
  output=$("$runner" --bus "$bus" --timeout 180 --disc "$work/cd.iso" --disc "$work/dvd.img" --disc none -- \
    "$cli" "$@" 2>&1)
  rc=$?
  echo "\$ corvantis-cli $* (bus $bus)"
  printf '%s\n' "$output"
  if [ "$rc" -eq 125 ]; then
    echo "skipped: the VM could not start"
    exit 77
  fi
  if [ "$rc" -ne 0 ]; then
    echo "FAILED: corvantis-cli $* exited with $rc"
    failed=1
  fi
}
expect() {
  if ! grep -qE -- "$1" <<<"$output"; then
    echo "FAILED: no line matches: $1"
    failed=1
  fi
}

run drives
for n in 0 1 2; do
  expect "^$n +/dev/sr$n +QEMU +QEMU (CD|DVD)-ROM +2\.5\+ +DVD-ROM +$bus_name +[0-9]+:[0-9]+:[0-9]+:[0-9]+ "
done

run media
expect '^0 +/dev/sr0 +3 +CD-ROM +CDROM +complete +complete +[0-9]+ '
expect '^1 +/dev/sr1 +16 +DVD-ROM +DVD5 +complete +complete +104857[56] '
expect '^2 +/dev/sr2 +0 +NO MEDIA +EMPTY +- '
exit "$failed"
