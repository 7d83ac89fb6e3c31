#!/usr/bin/env bash
# The window program starts without the network library (it is loaded with the
# HTTP client module only when an update server is asked) and without the
# picture plugins (the label editor, which loads them, is made when it opens).
#   start_libraries_test.sh PATH-TO-corvantis
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  CORVANTIS_REPORT_FIRST_PAINT=1 "$program" --virtual-drive dvdr 2>"$home/stderr" &
pid=$!
for _ in $(seq 100); do
  grep -q first-paint-epoch-ns "$home/stderr" && break
  sleep 0.1
done
grep -q first-paint-epoch-ns "$home/stderr" || { echo "the window was never painted"; cat "$home/stderr"; exit 1; }
sleep 1  # what runs after the first paint, too
if grep -E 'libQt6Network|libcurl|corvantis-http' "/proc/$pid/maps"; then
  echo "the network library is loaded at start"
  exit 1
fi
if grep -E 'qt6/plugins/imageformats/' "/proc/$pid/maps"; then
  echo "the picture plugins are loaded at start (the label editor was made?)"
  exit 1
fi
echo "started without the network library and the picture plugins"
