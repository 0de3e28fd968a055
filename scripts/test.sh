#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless:
# the normal build (with the display tests under Xvfb), then the engine and processor tests
# under AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

JOBS=${JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1

# configure_and_build DIR "TARGETS" CMAKE_ARGS...; an empty target list builds everything.
configure_and_build() {
  local dir=$1 targets=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@"
  if [ -n "$targets" ]; then
    cmake --build "$dir" -j "$JOBS" --target $targets
  else
    cmake --build "$dir" -j "$JOBS"
  fi
}

# What every tree shares, to keep the three builds short:
# - line tables in place of full debug information: the sanitizers' reports, the crash logs and
#   the profilers need file, line and function names, never local variables, and full debug
#   information costs a quarter to a third more to compile and makes the objects four times larger;
# - each test executable and each of the product's libraries compiled in batches of files
#   (TAMBER_UNITY_TESTS, TAMBER_UNITY_LIBS).
GCC_FLAGS="-O2 -g1 -DNDEBUG"
CLANG_FLAGS="-O2 -gline-tables-only -DNDEBUG"
COMMON=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBER_UNITY_TESTS=ON -DTAMBER_UNITY_LIBS=ON)

# The sanitizer trees build only what their tests run. The AddressSanitizer tree is built with
# clang, so that it also builds the libFuzzer targets of the readers of outside input; it also
# runs the skin toolkit's and the editor's tests under Xvfb, since the skin host and the editor
# must destroy their widgets cleanly, and the main window's size and placement tests, since a
# stored window position comes from outside.
CC=clang CXX=clang++ configure_and_build build/asan-clang \
  "engine_tests processor_tests skin_tests editor_tests standalone_window_tests cymbals_data fuzz_datafile fuzz_bank fuzz_state fuzz_options fuzz_html fuzz_skin fuzz_storedblock fuzz_xmldepth" \
  "${COMMON[@]}" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$CLANG_FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$CLANG_FLAGS" \
  -DTAMBER_ASAN=ON -DTAMBER_FUZZ=ON -DTAMBER_BENCH=OFF -DTAMBER_GUI_TESTS=ON
# The ThreadSanitizer tree builds, of the skin and editor tests, only the few that call widgets
# from other threads (label "threads"), in executables of their own; the whole skin and editor
# runs stay in the other trees.
configure_and_build build/tsan "engine_tests processor_tests skin_thread_tests editor_thread_tests cymbals_data" \
  "${COMMON[@]}" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$GCC_FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$GCC_FLAGS" \
  -DTAMBER_TSAN=ON -DTAMBER_BENCH=OFF -DTAMBER_GUI_TESTS=ON
configure_and_build build/release "" \
  "${COMMON[@]}" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$GCC_FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$GCC_FLAGS"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer, and bounded fuzzing"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan-clang -j "$JOBS" -LE gui

echo "== Skin toolkit, editor and main window under AddressSanitizer + UndefinedBehaviorSanitizer, on a virtual display"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan-clang -R '^(skin|editor|standalone_window)_tests$'

echo "== ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan -j "$JOBS" -LE gui

echo "== Normal build"
ctest --test-dir build/release -j "$JOBS"
