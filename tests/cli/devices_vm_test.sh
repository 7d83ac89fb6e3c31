#!/usr/bin/env bash
# Runs `corvantis-cli --json devices --trace` inside a small QEMU guest with two
# of QEMU's drives on the controller BUS (scsi, ide or sata) and checks that
# each drive's chain of devices ends at the PCI controller QEMU emulates for
# that bus (then the PCI root bus), with that controller's ranges: virtio-scsi
# 1af4:1004 and its memory ranges; PIIX3 IDE 8086:7010 in compatibility mode
# with the primary channel's legacy ports and a DMA mode; ICH9 AHCI 8086:2922
# with its register memory and an Ultra DMA mode.
# Usage: devices_vm_test.sh CLI RUN-IN-VM BUS
# Exit 77 (skipped) when the VM runner or jq is missing or the VM cannot start.
set -uo pipefail
cli=$1
runner=${CORVANTIS_RUN_IN_VM:-${2:-}}
bus=${3:-scsi}
if ! command -v jq >/dev/null; then
  echo "skipped: jq is needed to read the JSON"
  exit 77
fi
case "$bus" in
  scsi) controller="1af4:1004" driver="virtio-pci" busname=SCSI ;;
  ide) controller="8086:7010" driver="ata_piix" busname=ATAPI ;;
  sata) controller="8086:2922" driver="ahci" busname=SATA ;;
  *) echo "unknown bus: $bus"; exit 2 ;;
esac

source "$(dirname "$0")/vm_test_common.sh" "corvantis devices test"

output=$("$runner" --bus "$bus" --timeout 180 --disc "$work/cd.iso" --disc none -- \
  "$cli" --json devices --trace 2>&1)
rc=$?
printf '%s\n' "$output"
if [ "$rc" -eq 125 ]; then
  echo "skipped: the VM could not start"
  exit 77
fi
if [ "$rc" -ne 0 ]; then
  echo "FAILED: corvantis-cli devices exited with $rc"
  exit 1
fi

failed=0
check() {  # check DESCRIPTION JQ-EXPRESSION (must give true)
  if [ "$(jq -r "$2" <<<"$output" 2>&1)" != "true" ]; then
    echo "FAILED: $1 ($2)"
    failed=1
  fi
}
check "two drives" '.devices | length == 2'
check "sr0 and sr1" '[.devices[].devicePath] == ["/dev/sr0", "/dev/sr1"]'
# The chain, from the drive up: the first PCI device is the controller, and
# only the PCI root bus is above it.
check "controller $controller" \
  "[.devices[] | [.chain[] | select(.pci != null)][0] | (.vendorId + \":\" + .productId)] | all(. == \"$controller\")"
check "controller driver $driver" \
  "[.devices[] | [.chain[] | select(.pci != null)][0].driver] | all(. == \"$driver\")"
check "chain ends at the controller and the root bus" \
  '[.devices[] | .chain[-2].pci != null and .chain[-1].name == "pci0000:00"] | all'
check "bus $busname" "[.devices[].bus] | all(. == \"$busname\")"
check "known addresses" '[.devices[].scsiAddressKnown] | all'
check "a transfer limit" '[.devices[].maxTransferLength > 0] | all'
case "$bus" in
  scsi)
    check "SCSI enumerator, no modes" '[.devices[] | .enumerator == "SCSI" and .timingModes[0].value == "0x0"] | all'
    check "controller memory" '[.devices[].memoryRanges | length > 0] | all'
    ;;
  ide)
    check "primary channel legacy ports" \
      '[.devices[].ports] | all(. == {"command": {"base": "0x1F0", "length": "0x8"}, "control": {"base": "0x3F6", "length": "0x1"}})'
    check "a DMA mode in use" '[.devices[].timingModes[0].name | test("^(MW|SW|U)DMA [0-9]$")] | all'
    check "PIO mode" '[.devices[].timingModes[2].name | test("^PIO [0-4]$")] | all'
    ;;
  sata)
    check "no port pair" '[.devices[].ports == null] | all'
    check "AHCI register memory" '[.devices[].memoryRanges | length == 1] | all'
    check "Ultra DMA in use" '[.devices[].timingModes[0].name | test("^UDMA [0-7]$")] | all'
    ;;
esac
check "trace written" '.trace.lines[0] == "Constructor ok " and (.trace.lines | index("dwCount = 2") != null)'
exit "$failed"
