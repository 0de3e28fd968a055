#!/usr/bin/env bash
# scripts/install-data-file.sh: a missing data file is installed, one of the wrong size (a cut
# off copy, a folder) or of the right size with other content is kept aside and replaced, the
# build's own one is left alone. Whatever stands at the old fixed temporary name is never written
# through, and a copy that fails or is interrupted leaves nothing behind.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-data-file.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The script is handed its folder, but should it ever reach for the user's own, it finds this one.
export HOME="$work/home"
fail() { echo "FAIL: $*"; exit 1; }

head -c 5000 /dev/urandom > "$work/source.bin"
data="$work/data"

# Missing: installed.
bash "$script" "$work/source.bin" "$data" > /dev/null
cmp -s "$work/source.bin" "$data/Cymbals.bin" || fail "a missing data file was not installed"

# Whole: left alone (same inode, nothing kept aside).
inode=$(stat -c %i "$data/Cymbals.bin")
bash "$script" "$work/source.bin" "$data" > /dev/null
[ "$(stat -c %i "$data/Cymbals.bin")" = "$inode" ] || fail "a whole data file was replaced"
[ -z "$(ls "$data" | grep 'Cymbals.bin.' || true)" ] || fail "a whole data file was kept aside"

# Right size, other content (zeros, as a damaged copy may be): kept aside with its bytes, and
# replaced.
head -c 5000 /dev/zero > "$data/Cymbals.bin"
bash "$script" "$work/source.bin" "$data" > /dev/null
cmp -s "$work/source.bin" "$data/Cymbals.bin" || fail "a right-size data file of other content was not replaced"
kept=$(ls "$data" | grep 'Cymbals.bin.differs-' || true)
[ "$(echo "$kept" | wc -w)" = 1 ] || fail "the right-size data file of other content was not kept aside: $kept"
cmp -s "$data/$kept" <(head -c 5000 /dev/zero) || fail "the kept file is not the one of other content"
[ -z "$(ls "$data" | grep wrong-size || true)" ] || fail "a right-size file was taken for one of the wrong size"

# Cut off: kept aside with its bytes, and replaced.
head -c 3000 "$work/source.bin" > "$data/Cymbals.bin"
bash "$script" "$work/source.bin" "$data" > /dev/null
cmp -s "$work/source.bin" "$data/Cymbals.bin" || fail "a cut-off data file was not repaired"
kept=$(ls "$data" | grep 'Cymbals.bin.wrong-size-' || true)
[ "$(echo "$kept" | wc -w)" = 1 ] || fail "the cut-off data file was not kept aside: $kept"
[ "$(stat -c %s "$data/$kept")" = 3000 ] || fail "the kept file is not the cut-off one"

# A folder in its place: kept aside too.
rm "$data/Cymbals.bin"; mkdir "$data/Cymbals.bin"
bash "$script" "$work/source.bin" "$data" > /dev/null
cmp -s "$work/source.bin" "$data/Cymbals.bin" || fail "a folder in place of the data file was not replaced"
[ "$(ls -d "$data"/Cymbals.bin.wrong-size-* | wc -l)" = 2 ] || fail "the folder was not kept aside"

# Nothing but the data file: no copy left behind in the folder.
only_the_data_file() { [ "$(ls -A "$1")" = Cymbals.bin ]; }

# A link at the old fixed temporary name, pointing outside the folder: the file it points to is
# left as it was, and the data file is a file of its own.
data="$work/linked"; mkdir -p "$data"
echo "the user's own words" > "$work/letter.txt"
ln -s "$work/letter.txt" "$data/Cymbals.bin.installing"
bash "$script" "$work/source.bin" "$data" > /dev/null || fail "the install with a link at the temporary name failed"
[ "$(cat "$work/letter.txt")" = "the user's own words" ] || fail "the file behind a link at the temporary name was written"
[ -f "$data/Cymbals.bin" ] && [ ! -L "$data/Cymbals.bin" ] && cmp -s "$work/source.bin" "$data/Cymbals.bin" \
  || fail "with a link at the temporary name, the data file is not the build's own file"
[ "$(readlink "$data/Cymbals.bin.installing")" = "$work/letter.txt" ] || fail "the link at the temporary name was changed"

# A folder at the old fixed temporary name: the data file is a file, never that folder.
data="$work/folder"; mkdir -p "$data/Cymbals.bin.installing"
bash "$script" "$work/source.bin" "$data" > /dev/null || fail "the install with a folder at the temporary name failed"
[ -f "$data/Cymbals.bin" ] && cmp -s "$work/source.bin" "$data/Cymbals.bin" \
  || fail "with a folder at the temporary name, the data file is not the build's own file"
[ -d "$data/Cymbals.bin.installing" ] && [ -z "$(ls -A "$data/Cymbals.bin.installing")" ] \
  || fail "the folder at the temporary name was changed"

# Interrupted during the copy (the source a FIFO that sends nothing until the signal has come):
# the script ends with the signal's status and leaves nothing in the folder.
data="$work/interrupted"; mkdir -p "$data"
mkfifo "$work/slow-source"
bash "$script" "$work/slow-source" "$data" > "$work/interrupted.log" 2>&1 &
installer=$!
for _ in $(seq 50); do [ -n "$(ls -A "$data")" ] && break; sleep 0.1; done
[ -n "$(ls -A "$data")" ] || fail "the interrupted install made no copy to interrupt"
sleep 0.3
kill -TERM "$installer"
# Lets a copy that waits for its source go on (the signal is taken once it has ended).
timeout 5 bash -c 'printf x > "$0"' "$work/slow-source" || true
status=0; wait "$installer" || status=$?
[ "$status" = 143 ] || fail "the interrupted install ended with $status, not 143: $(cat "$work/interrupted.log")"
[ -z "$(ls -A "$data")" ] || fail "an interrupted install left $(ls -A "$data")"

# A data folder too small for the file (a tmpfs of 1 MB in a mount namespace of its own): the
# script fails and leaves nothing in the folder.
head -c 3000000 /dev/urandom > "$work/large.bin"
mkdir -p "$work/small"
full_disk_case() {
  mount -t tmpfs -o size=1m tmpfs "$work/small" || exit 77
  status=0
  bash "$script" "$work/large.bin" "$work/small" > "$work/full.log" 2>&1 || status=$?
  echo "$status" > "$work/full.status"
  ls -A "$work/small" > "$work/full.left"
}
unshare_args=(-m --propagation private)
[ "$(id -u)" -eq 0 ] || unshare_args=(-r "${unshare_args[@]}")
status=0
work=$work script=$script unshare "${unshare_args[@]}" bash -c "$(declare -f full_disk_case); full_disk_case" \
  > "$work/unshare.log" 2>&1 || status=$?
if [ ! -f "$work/full.status" ]; then
  echo "skipped: a full data folder (no tmpfs in a mount namespace of its own here: $(tail -n1 "$work/unshare.log"))"
else
  [ "$(cat "$work/full.status")" != 0 ] || fail "the install into a full data folder exited 0: $(cat "$work/full.log")"
  [ ! -s "$work/full.left" ] || fail "the install into a full data folder left $(cat "$work/full.left")"
  grep -q installed "$work/full.log" && fail "the install into a full data folder said it installed"
fi

echo "install-data-file: all cases pass"
