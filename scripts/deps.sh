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
  libxrandr-dev  # XRandR, read to find the primary monitor a full-screen show plays on
  xserver-xorg-core xserver-xorg-video-dummy  # an X server with monitors of its own, for the display tests
  x11-xserver-utils  # xrandr, to lay out that server's monitors and change them as a user does
  openbox  # a window manager, for the display tests and the last-resort box
  weston xwayland  # for the display tests under a Wayland compositor
  gdb  # a test holds the player under a debugger
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# A fresh machine often updates itself at boot: while that run holds the package manager's
# lock, apt-get refuses at once. Each apt-get here is tried again every lock_retry seconds
# until the lock is free, for up to lock_wait seconds (ten minutes; the tests shorten both);
# any other failure ends the script with apt's own message and exit code.
lock_wait=${DEPS_LOCK_WAIT_SECONDS:-600}
lock_retry=${DEPS_LOCK_RETRY_SECONDS:-5}
apt_errors=$(mktemp)
trap 'rm -f "$apt_errors"' EXIT

apt_get() {
  local deadline=$((SECONDS + lock_wait)) told=0 status lock limit
  while :; do
    status=0
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$apt_errors" || status=$?
    # "Could not get lock <file>. It is held by process <pid> (<name>)", or with older
    # versions "Unable to lock ... is another process using it?"
    lock=$(grep -m1 -E 'Could not get lock|is another process using it\?' "$apt_errors" || true)
    if [ "$status" -eq 0 ] || [ -z "$lock" ] || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$apt_errors" >&2
      return "$status"
    fi
    if [ "$told" -eq 0 ]; then
      limit="$((lock_wait / 60)) minutes"
      [ $((lock_wait % 60)) -eq 0 ] || limit="$lock_wait seconds"
      echo "Waiting for another package manager run to end (up to $limit): ${lock#E: }"
      told=1
    fi
    sleep "$lock_retry"
  done
}

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
