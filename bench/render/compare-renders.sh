#!/usr/bin/env bash
# Renders a set of patterns with two builds of tamber-render and checks that the outputs are
# the same sample for sample (32-bit float WAV). Speed work on the engine must not change what
# it renders; run this before and after.
#   compare-renders.sh BASE_RENDER_BINARY NEW_BUILD_DIR [SECONDS]
# Outputs that differ only in the sign of a zero sample are reported as equal in value.
set -euo pipefail
base=$1
build=$(cd "$2" && pwd)
seconds=${3:-12}
tools="$build/tools/tamber-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
data="$HOME/.config/Corvane/Tamber"
mkdir -p "$data"

"$tools/tamber-make-pattern" dense "$work/dense.mid" "$seconds"
"$tools/tamber-make-pattern" modules "$work/modules.mid"
"$tools/tamber-make-pattern" silence "$work/idle.mid"

failures=0
compare() {
  local name=$1; shift
  "$base" "$@" --bits 32 --out "$work/base.wav" > /dev/null
  "$tools/tamber-render" "$@" --bits 32 --out "$work/new.wav" > /dev/null
  if cmp -s "$work/base.wav" "$work/new.wav"; then
    echo "identical        $name"
  elif python3 - "$work/base.wav" "$work/new.wav" <<'PY'
import sys, array
a = open(sys.argv[1], 'rb').read(); b = open(sys.argv[2], 'rb').read()
if len(a) != len(b): sys.exit(1)
fa = array.array('f', a[a.find(b'data') + 8:]); fb = array.array('f', b[b.find(b'data') + 8:])
sys.exit(0 if all(x == y for x, y in zip(fa, fb)) else 1)
PY
  then
    echo "equal in value   $name"
  else
    echo "DIFFERENT        $name"
    failures=$((failures + 1))
  fi
}

run_set() {
  local tag=$1
  compare "$tag dense 44.1k/512"  --midi "$work/dense.mid" --seconds "$seconds"
  compare "$tag dense 48k/37"     --midi "$work/dense.mid" --seconds "$seconds" --rate 48000 --block 37
  compare "$tag dense 96k/4096"   --midi "$work/dense.mid" --seconds "$seconds" --rate 96000 --block 4096
  compare "$tag dense 44.1k/1"    --midi "$work/dense.mid" --seconds 3 --block 1
  compare "$tag modules"          --midi "$work/modules.mid"
  compare "$tag idle"             --midi "$work/idle.mid" --seconds 5
}

if [ -f "$build/Cymbals.bin" ]; then
  ln -sf "$build/Cymbals.bin" "$data/Cymbals.bin"
  run_set "data file:"
  rm -f "$data/Cymbals.bin"
fi
run_set "no data file:"

[ "$failures" -eq 0 ] || { echo "$failures render(s) differ"; exit 1; }
