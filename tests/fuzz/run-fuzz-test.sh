#!/usr/bin/env bash
# ctest's entry for one fuzz target: every committed seed (the regression cases among them) is run
# once, then the target fuzzes for a bounded time starting from a fresh copy of the seeds in the
# build tree, so the committed corpus is never written. A crash fails the test and leaves the
# input in WORK/artifacts.
# Usage: run-fuzz-test.sh FUZZER SEED_FOLDER WORK_FOLDER SECONDS [DICTIONARY]
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4 dictionary=${5:-}
dict_args=()
[ -n "$dictionary" ] && dict_args=(-dict="$dictionary")

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$seeds"/* "$work/corpus/"

"$fuzzer" -artifact_prefix="$work/artifacts/" "$seeds"/*

"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 \
  "${dict_args[@]}" -artifact_prefix="$work/artifacts/" "$work/corpus"
