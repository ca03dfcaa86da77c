#!/usr/bin/env bash
# Installs the Debian packages the project needs, and only those that are missing.
set -euo pipefail

packages=(
  cmake g++ pkg-config make libgtest-dev libgmock-dev libbenchmark-dev
  libdcmtk-dev dcmtk libopenjp2-7-dev libinsighttoolkit5-dev libvtk9-dev libtinyxml-dev python3-pydicom
  libglew-dev libglm-dev libfreetype-dev libfontconfig-dev libjpeg-dev zlib1g-dev
  libpng-dev libsoil-dev libstb-dev libboost-thread-dev libboost-dev libssl-dev
  libsdl2-dev libx11-dev libxext-dev libegl-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  mesa-utils espeak-ng xvfb xauth xdg-utils xclip xdotool
  fonts-liberation fonts-dejavu-core zenity clang libclang-rt-14-dev openssl ccache lld ninja-build
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
