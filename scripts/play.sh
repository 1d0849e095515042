#!/usr/bin/env bash
# Installs what is missing, builds the player and the sample-show tool, writes the sample
# show (build/show/demo.ppz) and plays it to its end. Escape, closing the window or Ctrl+C
# end it early, as it says before the show starts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAYER_TESTS=OFF
cmake --build build/play -j "$(nproc)" --target player make_sample_show
mkdir -p build/show && cd build/show
rm -f demo.ppc # a plain container would be preferred to the one written here
../play/tools/make_sample_show demo.ppz

player=../play/src/Player/player
echo "Playing the sample show. To end it early: press Escape, close its window, or press Ctrl+C here."
# Run through sudo from a desktop, installing and building needed root, but the display
# and the sound server belong to the user's session (root would get no sound from it): the
# show then plays as that user, provided the user can reach the display.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] &&
  runuser -u "$SUDO_USER" -- test -r "${XAUTHORITY:-/dev/null}" -a -x "$player" 2>/dev/null; then
  runtime=/run/user/$(id -u "$SUDO_USER")
  if [ -d "$runtime" ]; then export XDG_RUNTIME_DIR=$runtime; fi
  exec runuser -u "$SUDO_USER" -- "$player"
fi
exec "$player"
