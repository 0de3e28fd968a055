#!/usr/bin/env bash
# Installs the cymbal data file into the data folder when the folder has none, or one that is
# not the build's: of the wrong size (cut off by an interrupted copy or download, or a folder in
# its place) or of the right size with other content (damaged, or from another build), which
# Tamber cannot load and counts as missing. That one is kept aside under a name of its own, never
# deleted. The build's own file is left alone. One run at a time installs into a folder, and it
# removes the copies that runs killed mid-copy left behind.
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

mkdir -p "$data_dir"

# One install at a time per data folder: a second run waits, then finds the data file in place.
# The lock is taken on the folder itself, so no name in it is ever opened or created (none can be
# a link planted there) and nothing is left beside the data file. Every command the script starts
# inherits the descriptor, so should the shell alone be killed, its copy keeps the folder locked
# until it ends.
exec 9< "$data_dir"
locked=yes
lock_status=0
flock -n -E 75 9 || lock_status=$?
if [ "$lock_status" = 75 ]; then
  echo "install-data-file.sh: another install into $data_dir is running; waiting for it to end"
  lock_status=0
  flock 9 || lock_status=$?
fi
if [ "$lock_status" != 0 ]; then
  # A file system that takes no locks: the install goes ahead as it did before there was one.
  echo "install-data-file.sh: cannot lock $data_dir; installing without the lock" >&2
  locked=no
fi

# A copy whose run was killed (SIGKILL, a power cut: no trap runs) is found by nothing else; with
# the folder locked no other run is writing one, so the regular files at the copies' names are
# removed. Links and folders there are not ours and are left alone; -delete removes a name and
# never what a link points to.
if [ "$locked" = yes ]; then
  # -H: a data folder that is itself a link is searched where it leads.
  find -H "$data_dir" -mindepth 1 -maxdepth 1 -type f -name 'Cymbals.bin.installing.*' \
    -printf 'install-data-file.sh: removing %p, left by an install that was cut off\n' -delete
fi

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
