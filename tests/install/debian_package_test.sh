#!/usr/bin/env bash
# debian_package_test.sh BUILD_DIR
# Makes the .deb (cpack -G DEB), checks that its dependencies were computed
# from the programs' libraries, unpacks it into a temporary root (dpkg -x) and
# runs the unpacked corvantis-cli on a ready-made virtual drive.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(find "$work/out" -maxdepth 1 -name 'corvantis_*.deb')
[ -n "$deb" ] || fail "no corvantis_*.deb in $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libcurl4 libudev1; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = corvantis ] || fail "package name"

dpkg -x "$deb" "$work/root"
out=$(cd / && env -u CORVANTIS_VIRTUAL_DIR -u CORVANTIS_VIRTUAL_DRIVES \
  "$work/root/usr/bin/corvantis-cli" --virtual-drive dvdr drives 2>&1) ||
  fail "unpacked corvantis-cli: exit $? ($out)"
grep -q 'virtual:dvdr .*CORVANT' <<<"$out" || fail "no virtual:dvdr line in: $out"
echo "package OK: $(basename "$deb"), Depends: $depends"
