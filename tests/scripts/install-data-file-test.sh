#!/usr/bin/env bash
# scripts/install-data-file.sh: a missing data file is installed, one of the wrong size (a cut
# off copy, a folder) or of the right size with other content is kept aside and replaced, the
# build's own one is left alone. Whatever stands at the old fixed temporary name is never written
# through, and a copy that fails or is interrupted leaves nothing behind; one cut off by SIGKILL
# is removed by the next run. Runs into one folder take turns.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-data-file.sh"
work=$(mktemp -d)
# Feeders and runs still going when a case fails are ended with the test.
trap 'kill $(jobs -p) 2> /dev/null || true; rm -rf "$work"' EXIT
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

# Installs killed with SIGKILL mid-copy run no trap. The source is a FIFO fed 200000 bytes by a
# feeder that then keeps it open, so the copy waits in the middle.
# feed FIFO: starts the feeder ($feeder); killing it ends the source there.
feed() {
  bash -c 'head -c 200000 /dev/zero; exec sleep 600' > "$1" &
  feeder=$!
}
# copies_fed FOLDER N: whether N copies in FOLDER hold the 200000 bytes fed.
copies_fed() { [ "$(find "$1" -maxdepth 1 -type f -name 'Cymbals.bin.installing.*' -size 200000c | wc -l)" = "$2" ]; }
# wait_until WHAT COMMAND...: waits up to a minute for COMMAND to succeed.
wait_until() {
  local what=$1; shift
  for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
data="$work/killed"; mkdir -p "$data"
rm -f "$work/slow-source"; mkfifo "$work/slow-source"
# Three runs killed whole (the shell and its cp, as the OOM killer or a power cut end them). Each
# run finds the copy the one before left, and removes it before it copies.
for round in 1 2 3; do
  # The copy the run before left must be gone and this run's own fed, before this run is killed.
  earlier=$(find "$data" -name 'Cymbals.bin.installing.*')
  setsid bash "$script" "$work/slow-source" "$data" > "$work/killed-$round.log" 2>&1 &
  installer=$!
  feed "$work/slow-source"
  wait_until "killed run $round made no copy of 200000 bytes" \
    eval '{ [ -z "$earlier" ] || [ ! -e "$earlier" ]; } && copies_fed "$data" 1'
  kill -KILL -- "-$installer"
  { wait "$installer"; } 2> /dev/null || true
  kill "$feeder"; wait "$feeder" || true
done
[ "$(find "$data" -name 'Cymbals.bin.installing.*' | wc -l)" = 1 ] \
  || fail "runs killed one after another left $(ls -A "$data")"
# One whose shell alone is killed: its cp goes on, and the folder stays locked while it does.
earlier=$(find "$data" -name 'Cymbals.bin.installing.*')
bash "$script" "$work/slow-source" "$data" > "$work/killed-shell.log" 2>&1 &
installer=$!
feed "$work/slow-source"
wait_until "the run whose shell is killed made no copy" eval '[ ! -e "$earlier" ] && copies_fed "$data" 1'
copy=$(find "$data" -name 'Cymbals.bin.installing.*')
kill -KILL "$installer"
{ wait "$installer"; } 2> /dev/null || true
bash "$script" "$work/source.bin" "$data" > "$work/after-kills.log" 2>&1 &
normal=$!
wait_until "a run started while a killed run's cp went on did not wait for it" \
  grep -q 'waiting for it to end' "$work/after-kills.log"
[ -f "$copy" ] || fail "a run removed a copy while another run's cp still wrote it"
kill "$feeder"; wait "$feeder" || true
status=0; wait "$normal" || status=$?
[ "$status" = 0 ] || fail "the run after the killed ones ended with $status: $(cat "$work/after-kills.log")"
only_the_data_file "$data" || fail "after runs killed mid-copy and a normal run, the folder holds $(ls -A "$data")"
cmp -s "$work/source.bin" "$data/Cymbals.bin" || fail "after runs killed mid-copy, the data file is not the build's"

# Only regular files at the copies' names are removed: a link there (and what it points to), a
# folder there and other files are left as they are.
data="$work/leftovers"; mkdir -p "$data/Cymbals.bin.installing.folder"
echo "kept" > "$data/Cymbals.bin.installing.folder/inside"
echo "the user's own words" > "$work/letter2.txt"
ln -s "$work/letter2.txt" "$data/Cymbals.bin.installing.link"
echo "cut off" > "$data/Cymbals.bin.installing.AbCd1234"
echo "notes" > "$data/notes.txt"
bash "$script" "$work/source.bin" "$data" > /dev/null || fail "the install beside a link and a folder at the copies' names failed"
[ "$(ls -A "$data" | tr '\n' ' ')" = "Cymbals.bin Cymbals.bin.installing.folder Cymbals.bin.installing.link notes.txt " ] \
  || fail "the leftovers removed were not exactly the cut-off copy: $(ls -A "$data")"
[ "$(cat "$work/letter2.txt")" = "the user's own words" ] && [ -L "$data/Cymbals.bin.installing.link" ] \
  || fail "a link at a copy's name, or what it points to, was changed"
[ "$(cat "$data/Cymbals.bin.installing.folder/inside")" = kept ] || fail "a folder at a copy's name was changed"

# Two runs at once over a wrong-size data file: one keeps it aside and installs, the other waits
# and finds the data file in place. Both succeed, in every round.
head -c 4000000 /dev/urandom > "$work/large-source.bin"
data="$work/together"; mkdir -p "$data"
for round in 1 2 3 4 5; do
  rm -rf "$data"; mkdir -p "$data"
  head -c 1000 /dev/zero > "$data/Cymbals.bin"
  bash "$script" "$work/large-source.bin" "$data" > "$work/together-a.log" 2>&1 &
  first=$!
  bash "$script" "$work/large-source.bin" "$data" > "$work/together-b.log" 2>&1 &
  second=$!
  a=0; wait "$first" || a=$?
  b=0; wait "$second" || b=$?
  [ "$a" = 0 ] && [ "$b" = 0 ] \
    || fail "round $round: two runs at once ended with $a and $b: $(cat "$work/together-a.log" "$work/together-b.log")"
  cmp -s "$work/large-source.bin" "$data/Cymbals.bin" || fail "round $round: after two runs at once the data file is not the build's"
  [ "$(ls -A "$data" | tr '\n' ' ')" = "Cymbals.bin $(cd "$data" && ls -d Cymbals.bin.wrong-size-*) " ] \
    || fail "round $round: two runs at once left $(ls -A "$data")"
done

# A file system that takes no locks (a flock that always fails): the install goes ahead without
# the lock, says so, and removes nothing it cannot tell from another run's copy.
mkdir -p "$work/no-locks"
printf '#!/bin/sh\nexit 1\n' > "$work/no-locks/flock"; chmod +x "$work/no-locks/flock"
data="$work/unlocked"; mkdir -p "$data"
echo "cut off" > "$data/Cymbals.bin.installing.AbCd1234"
PATH="$work/no-locks:$PATH" bash "$script" "$work/source.bin" "$data" > "$work/unlocked.log" 2>&1 \
  || fail "the install without locks failed: $(cat "$work/unlocked.log")"
grep -q 'installing without the lock' "$work/unlocked.log" || fail "the install without locks did not say so"
cmp -s "$work/source.bin" "$data/Cymbals.bin" || fail "the install without locks did not install"
[ -f "$data/Cymbals.bin.installing.AbCd1234" ] || fail "the install without locks removed a copy another run may be writing"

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
