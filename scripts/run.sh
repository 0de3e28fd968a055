#!/usr/bin/env bash
# Installs what is missing, builds Tamber (Release) and starts it.
# With a JACK server running Tamber appears as a JACK client; otherwise it uses ALSA's default device.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBER_TESTS=OFF -DTAMBER_BENCH=OFF
cmake --build build/app -j "$JOBS" --target Tamber cymbals_data

# The cymbal data file is made by the build; installed when missing or not the build's (kept aside).
bash scripts/install-data-file.sh build/app/Cymbals.bin "$HOME/.config/Corvane/Tamber"

exec build/app/standalone/Tamber "$@"
