# Shared set-up of the tests that run a program inside QEMU's guest; sourced
# with the VM runner as "$runner". Skips (exit 77) when the runner is missing,
# makes a work folder "$work" removed on exit, and a small CD image
# "$work/cd.iso" holding one file with the text in $1.
if [ -z "$runner" ] || [ ! -x "$runner" ]; then
  echo "skipped: the VM runner (run-in-vm) was not found"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/content"
echo "$1" >"$work/content/readme.txt"
if command -v genisoimage >/dev/null; then
  genisoimage -quiet -R -J -o "$work/cd.iso" "$work/content"
else
  truncate -s 4M "$work/cd.iso"
fi
