#!/usr/bin/env bash
# Fuzzes one reader of outside input for longer than the test suite's short run.
# Usage: scripts/fuzz.sh fuzz_datafile|fuzz_bank|fuzz_state|fuzz_options|fuzz_html|fuzz_skin|fuzz_storedblock|fuzz_xmldepth [SECONDS]   (default 600)
# Builds the clang fuzz tree in build/fuzz, then fuzzes starting from the committed seeds and from
# what earlier runs found (kept in build/fuzz/fuzz-corpus/TARGET; the committed seeds are only
# read). A crash stops the run and leaves its input in build/fuzz/fuzz-artifacts/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz.sh fuzz_datafile|fuzz_bank|fuzz_state|fuzz_options|fuzz_html|fuzz_skin|fuzz_storedblock|fuzz_xmldepth [SECONDS]}
seconds=${2:-600}
seeds=tests/fuzz/corpus/${target#fuzz_}
if [ ! -d "$seeds" ]; then
  echo "unknown fuzz target: $target" >&2
  exit 2
fi

bash scripts/deps.sh

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DTAMBER_ASAN=ON -DTAMBER_FUZZ=ON \
  -DTAMBER_BENCH=OFF -DTAMBER_GUI_TESTS=OFF
cmake --build "$build" --target "$target"

corpus=$build/fuzz-corpus/$target
artifacts=$build/fuzz-artifacts/$target
mkdir -p "$corpus" "$artifacts"

# The readers of XML get the dictionary of XML tokens (as under ctest).
dict_args=()
case "$target" in
  fuzz_bank|fuzz_state|fuzz_options|fuzz_skin|fuzz_xmldepth) dict_args=(-dict=tests/fuzz/xml.dict) ;;
esac

exec "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
  -print_final_stats=1 "${dict_args[@]}" -artifact_prefix="$artifacts/" "$corpus" "$seeds"
