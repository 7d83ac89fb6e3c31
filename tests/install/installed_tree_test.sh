#!/usr/bin/env bash
# installed_tree_test.sh BUILD_DIR SOURCE_DIR
# Installs into a temporary root (DESTDIR, prefix /usr) and checks the tree: the
# programs find their ready-made drives relative to themselves, carry no path of
# this checkout, and the desktop entry, metainfo, manual pages and completion
# are there and valid.
set -euo pipefail
build=$1 source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Stripped, as a package installs them (the debug information names the sources).
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
usr=$root/usr

for f in bin/corvantis bin/corvantis-cli bin/corvantis-inquiry \
  share/corvantis/virtual/dvdr.vdrive \
  share/corvantis/translations/corvantis_label_de.qm \
  share/corvantis/translations/corvantis_label_zh_CN.qm \
  share/applications/org.corvantis.Corvantis.desktop \
  share/metainfo/org.corvantis.Corvantis.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.corvantis.Corvantis.svg \
  share/icons/hicolor/48x48/apps/org.corvantis.Corvantis.png \
  share/icons/hicolor/256x256/apps/org.corvantis.Corvantis.png \
  share/man/man1/corvantis.1.gz share/man/man1/corvantis-cli.1.gz \
  share/bash-completion/completions/corvantis-cli; do
  [ -e "$usr/$f" ] || fail "not installed: /usr/$f"
done

# No folder of this machine's checkout or build inside an installed program.
for program in "$usr"/bin/*; do
  for dir in "$source" "$build"; do
    if grep -qF "$dir" "$program"; then fail "$program names $dir"; fi
  done
done

# The installed tool, away from the source tree and without the environment's
# folders, finds the ready-made drive beside itself.
out=$(cd / && env -u CORVANTIS_VIRTUAL_DIR -u CORVANTIS_VIRTUAL_DRIVES \
  "$usr/bin/corvantis-cli" --virtual-drive dvdr drives 2>&1) ||
  fail "corvantis-cli --virtual-drive dvdr drives: exit $? ($out)"
grep -q 'virtual:dvdr .*CORVANT' <<<"$out" || fail "no virtual:dvdr line in: $out"

desktop-file-validate "$usr/share/applications/org.corvantis.Corvantis.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/org.corvantis.Corvantis.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net "$usr/share/metainfo/org.corvantis.Corvantis.metainfo.xml")"
for page in corvantis corvantis-cli; do
  zcat "$usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "man page $page"
done

# Completion: commands, options of erase, ready-made drive names, drive names.
complete_line() {  # the replies for the command line "$1" (cursor at its end)
  bash -c '
    source "$1"
    COMP_LINE=$2 COMP_POINT=${#2}
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _corvantis_cli
    echo "${COMPREPLY[*]}"' _ "$usr/share/bash-completion/completions/corvantis-cli" "$1"
}
expect_reply() {  # line, expected replies
  local got
  got=$(cd / && env -u CORVANTIS_VIRTUAL_DIR -u CORVANTIS_VIRTUAL_DRIVES bash -c "$(declare -f complete_line); usr=$usr; complete_line \"\$1\"" _ "$1")
  [ "$got" = "$2" ] || fail "completing '$1': got '$got', expected '$2'"
}
cli=$usr/bin/corvantis-cli
expect_reply "$cli e" "eject erase"
expect_reply "$cli erase --" "--quick --full --yes --json --virtual-drive --help --version"
expect_reply "$cli --virtual-drive dv" "dvdplusr dvdr"
expect_reply "$cli --virtual-drive bdr eject virt" "virtual:bdr"
expect_reply "$cli label p" "preview"
expect_reply "$cli label preview --zoom " "1 2 3 4 best"
expect_reply "$cli label preview --ci" "--circle"
expect_reply "$cli --virtual-drive bdr label preview --text x virt" "virtual:bdr"
echo "installed tree OK"
