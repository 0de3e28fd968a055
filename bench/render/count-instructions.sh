#!/usr/bin/env bash
# Counts, with callgrind, the instructions the render call spends per stereo frame on the dense
# 60-second pattern with the published data file: inside processBlock, and inside processBlock
# plus the chunk requests that tamber-render serves between blocks (the streaming thread's
# work in the application). Instruction counts hold still where CPU times on a shared machine
# move by a third.
#   count-instructions.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
tools="$build/tools/tamber-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v valgrind > /dev/null || { echo "count-instructions.sh needs valgrind" >&2; exit 2; }
[ -f "$build/Cymbals.bin" ] || { echo "$build/Cymbals.bin is not built (target cymbals_data)" >&2; exit 2; }

export HOME="$work/home"
data="$HOME/.config/Corvane/Tamber"
mkdir -p "$data"
ln -sf "$build/Cymbals.bin" "$data/Cymbals.bin"
"$tools/tamber-make-pattern" dense "$work/dense.mid" "$seconds"

count() {
  local out=$1; shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" \
    "$tools/tamber-render" --midi "$work/dense.mid" --seconds "$seconds" --out "$work/out.wav" > /dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ && ! done { gsub(",", "", $1); print $1; done = 1 }'
}

frames=$(python3 -c "print(int($seconds * 44100))")
render=$(count "$work/render.cg" --toggle-collect='TamberAudioProcessor::processBlock*')
both=$(count "$work/both.cg" --toggle-collect='TamberAudioProcessor::processBlock*' \
  --toggle-collect='TamberAudioProcessor::ServeHandOvers*')
python3 - "$render" "$both" "$frames" <<'PY'
import sys
render, both, frames = (int(x) for x in sys.argv[1:])
print(f"instructions per frame, render call:                {render / frames:.0f}")
print(f"instructions per frame, render call and streaming:  {both / frames:.0f}")
PY
