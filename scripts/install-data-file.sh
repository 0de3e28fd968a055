#!/usr/bin/env bash
# Installs the cymbal data file into the data folder when the folder has none, or one that is
# not the build's: of the wrong size (cut off by an interrupted copy or download, or a folder in
# its place) or of the right size with other content (damaged, or from another build), which
# Tamber cannot load and counts as missing. That one is kept aside under a name of its own, never
# deleted. The build's own file is left alone.
# Usage: scripts/install-data-file.sh SOURCE_FILE DATA_FOLDER
set -euo pipefail
source_file=${1:?usage: install-data-file.sh SOURCE_FILE DATA_FOLDER}
data_dir=${2:?usage: install-data-file.sh SOURCE_FILE DATA_FOLDER}
target="$data_dir/Cymbals.bin"

# keep_aside TAG WHY: moves the target to Cymbals.bin.TAG-DATE (a name no file has yet), saying WHY.
keep_aside() {
  local stamp aside n=1
  stamp=$(date +%Y%m%d-%H%M%S)
  aside="$target.$1-$stamp"
  while [ -e "$aside" ] || [ -L "$aside" ]; do aside="$target.$1-$stamp-$n"; n=$((n + 1)); done
  echo "install-data-file.sh: $target $2: keeping it as $aside"
  # -T: should a folder appear at that name meanwhile, the move fails instead of going into it.
  mv -T "$target" "$aside"
}

wanted=$(stat -c %s "$source_file")
if [ -e "$target" ] || [ -L "$target" ]; then
  have=$(stat -L -c %s "$target" 2>/dev/null || echo none)
  if [ ! -f "$target" ] || [ "$have" != "$wanted" ]; then
    keep_aside wrong-size "has $have bytes, not $wanted"
  # Same size: compared byte for byte; cmp stops at the first difference.
  elif ! cmp -s "$source_file" "$target"; then
    keep_aside differs "differs from $source_file"
  fi
fi

if [ -e "$target" ]; then
  exit 0
fi

mkdir -p "$data_dir"
# The copy goes to a file of its own, made by mktemp under a name nobody can know beforehand and
# created exclusively (never through a link, never into a folder), and is removed on any failure
# or interruption: a cut-off copy never stays behind, and nothing outside the folder is written.
copy=""
remove_copy() { if [ -n "$copy" ]; then rm -f -- "$copy"; fi; }
trap remove_copy EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
copy=$(mktemp "$target.installing.XXXXXXXX")
# mktemp makes it private (0600); the data file gets the mode any new file of the user's gets.
chmod "$(printf '%o' $(( 0666 & ~$(umask) )))" "$copy"
cp -- "$source_file" "$copy"
# Renamed only when whole: the build's bytes. -T renames onto the name itself: a link that
# appeared there is replaced, never followed, and a folder makes it fail.
if ! cmp -s -- "$source_file" "$copy"; then
  echo "install-data-file.sh: the copy at $copy is not the build's file" >&2
  exit 1
fi
mv -T -- "$copy" "$target"
copy=""
echo "install-data-file.sh: installed $target"
