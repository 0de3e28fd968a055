#!/usr/bin/env bash
# Installs what is missing, builds Tamber (Release) and starts it.
# With a JACK server running Tamber appears as a JACK client; otherwise it uses ALSA's default device.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBER_TESTS=OFF -DTAMBER_BENCH=OFF
cmake --build build/app -j "$JOBS" --target Tamber cymbals_data

# The cymbal data file is made by the build; install it when the data folder has none.
DATA_DIR="$HOME/.config/Corvane/Tamber"
if [ ! -f "$DATA_DIR/Cymbals.bin" ]; then
  mkdir -p "$DATA_DIR"
  cp build/app/Cymbals.bin "$DATA_DIR/Cymbals.bin"
fi

exec build/app/standalone/Tamber "$@"
