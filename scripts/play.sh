#!/usr/bin/env bash
# Installs what is missing, builds the player and the sample-show tool, writes the sample
# show (build/show/demo.ppz) and plays it to its end. Escape or closing the window ends it
# early.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAYER_TESTS=OFF
cmake --build build/play -j "$(nproc)" --target player make_sample_show
mkdir -p build/show && cd build/show
rm -f demo.ppc # a plain container would be preferred to the one written here
../play/tools/make_sample_show demo.ppz
exec ../play/src/Player/player
