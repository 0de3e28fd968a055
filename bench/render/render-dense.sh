#!/usr/bin/env bash
# Renders a dense 60-second drum and cymbal pattern with tamber-render and prints the CPU
# seconds spent per second of audio: with the published data file, without it (drums and
# effects only), and for the idle instrument.
#   render-dense.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tools="$build/tools/tamber-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instrument keeps its data under $HOME: give it a throw-away one.
export HOME="$work/home"
data="$HOME/.config/Corvane/Tamber"
mkdir -p "$data"

"$tools/tamber-make-pattern" dense "$work/dense.mid" 60
"$tools/tamber-make-pattern" silence "$work/idle.mid"

measure() {
  local label=$1; shift
  local line
  line=$("$tools/tamber-render" "$@" --out "$work/out.wav" | grep cpu_seconds_per_audio_second)
  printf '%-36s %s\n' "$label" "$line"
}

if [ -f "$build/Cymbals.bin" ]; then
  ln -sf "$build/Cymbals.bin" "$data/Cymbals.bin"
  measure "full instrument:" --midi "$work/dense.mid" --seconds 60
  rm -f "$data/Cymbals.bin"
fi
measure "drums and effects, no data file:" --midi "$work/dense.mid" --seconds 60
measure "idle instrument:" --midi "$work/idle.mid" --seconds 60 --block 512
