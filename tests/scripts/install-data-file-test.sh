#!/usr/bin/env bash
# scripts/install-data-file.sh: a missing data file is installed, one of the wrong size (a cut
# off copy, a folder) or of the right size with other content is kept aside and replaced, the
# build's own one is left alone.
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

echo "install-data-file: all cases pass"
