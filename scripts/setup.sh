#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian's packages.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-tools-dev qt6-l10n-tools
  libudev-dev libfontconfig-dev
  libglib2.0-dev libglib2.0-bin desktop-file-utils fonts-dejavu-core
  appstream librsvg2-bin dpkg-dev file
  xvfb xauth
  nlohmann-json3-dev libcurl4-openssl-dev
  genisoimage udftools qemu-system-x86 busybox-static cpio xz-utils
  xorriso
  python3
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 wine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
