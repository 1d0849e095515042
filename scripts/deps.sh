#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the player need.
# Run as root (or through sudo); does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang lld libclang-rt-14-dev python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev
  libsdl2-dev libglew-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
  libmpg123-dev libvorbis-dev libfftw3-dev
  libmp3lame-dev libglm-dev libmuparser-dev libassimp-dev
  xvfb xauth fonts-dejavu-core
  xfonts-base libx11-dev  # the X core fonts SDL draws the error box with; Xlib to find it in tests
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
