#!/usr/bin/env bash
# Runs corvantis-inquiry inside a small QEMU guest against the guest's emulated
# drives: a CD on /dev/sr0 (reached through /dev/sg0, then through the block
# node itself) and an empty drive on /dev/sr1. Usage: inquiry_vm_test.sh TOOL RUN-IN-VM
# Exit 77 (skipped) when the VM runner is missing or the VM cannot start.
set -uo pipefail
tool=$1
runner=${CORVANTIS_RUN_IN_VM:-${2:-}}

source "$(dirname "$0")/vm_test_common.sh" "corvantis inquiry test"

output=$("$runner" --timeout 180 --disc "$work/cd.iso" --disc none -- \
  "$tool" /dev/sr0 /dev/sg0 /dev/sr1 --block-node /dev/sr0 2>&1)
rc=$?
printf '%s\n' "$output"
if [ "$rc" -eq 125 ]; then
  echo "skipped: the VM could not start"
  exit 77
fi

failed=0
expect() {
  if [ "$(grep -cF -- "$2" <<<"$output")" -ne "$1" ]; then
    echo "FAILED: expected $1 line(s) with: $2"
    failed=1
  fi
}
expect 4 'INQUIRY: ok'
expect 4 'vendor: "QEMU"'
expect 4 'product: "QEMU CD-ROM"'
expect 4 'peripheral type: 05h (CD/DVD)'
# /dev/sr0 goes through its SCSI generic node, like /dev/sg0 itself, unless
# told to use the block node.
expect 2 'sent through: /dev/sg0'
expect 1 'sent through: /dev/sr0'
expect 3 'TEST UNIT READY: ok, ready'
expect 1 'TEST UNIT READY: failed: status 02h, sense 023A00'
if [ "$rc" -ne 0 ]; then
  echo "FAILED: the tool exited with $rc"
  failed=1
fi
exit "$failed"
