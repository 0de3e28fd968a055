#!/usr/bin/env bash
# Installs the cymbal data file into the data folder when the folder has none, or one of the
# wrong size (cut off by an interrupted copy or download, or a folder in its place): that one
# is kept aside under a name of its own, never deleted. A file of the right size is left alone.
# Usage: scripts/install-data-file.sh SOURCE_FILE DATA_FOLDER
set -euo pipefail
source_file=${1:?usage: install-data-file.sh SOURCE_FILE DATA_FOLDER}
data_dir=${2:?usage: install-data-file.sh SOURCE_FILE DATA_FOLDER}
target="$data_dir/Cymbals.bin"

wanted=$(stat -c %s "$source_file")
if [ -e "$target" ] || [ -L "$target" ]; then
  have=$(stat -L -c %s "$target" 2>/dev/null || echo none)
  if [ ! -f "$target" ] || [ "$have" != "$wanted" ]; then
    aside="$target.wrong-size-$(date +%Y%m%d-%H%M%S)"
    n=1
    while [ -e "$aside" ] || [ -L "$aside" ]; do aside="$target.wrong-size-$(date +%Y%m%d-%H%M%S)-$n"; n=$((n + 1)); done
    echo "install-data-file.sh: $target has $have bytes, not $wanted: keeping it as $aside"
    mv "$target" "$aside"
  fi
fi

if [ ! -e "$target" ]; then
  mkdir -p "$data_dir"
  # Copied beside the target and renamed, so an interrupted copy never looks installed.
  cp "$source_file" "$target.installing"
  mv "$target.installing" "$target"
  echo "install-data-file.sh: installed $target"
fi
