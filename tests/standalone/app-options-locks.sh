#!/usr/bin/env bash
# An options change reaches the options file, a few seconds after it is made, whatever stands
# beside it: with a directory where the options' lock file belongs while other processes hold
# the data folder and the bank's lock and wait for it; while another process keeps the options'
# own lock (a stuck instance), once it lets go, the window's thread having waited for it only
# briefly; and, run as root, with the application running as an ordinary account and the lock
# files left by root (as a run under sudo leaves them). The change is choosing MIDI channel 5 on
# the SETTINGS page.
#   app-options-locks.sh PATH_TO_TAMBER
set -u
app=$1
source "$(dirname "$0")/e2e-session.sh"
require_tools Xvfb xdotool xwininfo flock

globals=$data_folder/Tamber.globals
start_display

key_of() { sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$2"; }
channel_is_5() { [ "$(key_of MidiChannel "$globals")" = 5 ]; }

# choose_channel_at_rest WHAT: once the running application's window shows, opens SETTINGS
# there and chooses the channel.
choose_channel_at_rest() {
  if ! wait_for 30 has_window $app_pid; then
    fail "$1: no window appeared"; return 1
  fi
  choose_midi_channel_5 "$1" "$(window_of $app_pid)"
}

# choose_channel_5 WHAT: chooses the channel; then the options file must hold it, while the
# application still runs. The write waits 3 s; the 30 s bound only stops a write that never comes.
choose_channel_5() {
  if choose_channel_at_rest "$1"; then
    if wait_for 30 channel_is_5; then
      kill -0 $app_pid 2>/dev/null && pass "$1: the options file holds MIDI channel 5" \
        || fail "$1: the channel was written, but the application had ended"
    else
      fail "$1: the options file holds MIDI channel '$(key_of MidiChannel "$globals")' 30 s after the change"
      echo "--- the data folder"; ls -la "$data_folder"
      echo "--- the options file"; cat "$globals"
    fi
    grep -q 'name="DownloadAlert" val="1"' "$globals" || fail "$1: the options file lost DownloadAlert"
  fi
  kill -TERM $app_pid
  await_exit $app_pid
}

# --- 1. a directory at the options' lock; the data folder and the bank's lock held and awaited -
# The others take the locks once the application has started (and written its first bank), as
# another instance saving into a large bank would while this one runs.
seed_first_start
mkdir "$data_folder/Tamber.globals.lock"
start_app
wait_for 30 has_window $app_pid
# Each holder's sleep is its child: both are stopped by their PIDs once the scenario is done.
holders=()
hold() { flock "$@" >/dev/null 2>&1 & holders+=($!); pids+=($!); }
hold "$data_folder" sleep 120
hold "$data_folder/Tamber.programs.lock" sleep 120
wait_for 5 bash -c "! flock -n '$data_folder/Tamber.programs.lock' true" || fail "the bank's lock is not held"
hold -w 120 "$data_folder/Tamber.programs.lock" true
choose_channel_5 "lock path a directory, bank locked"
[ -d "$data_folder/Tamber.globals.lock" ] || fail "the directory at the lock path was replaced"
for holder in "${holders[@]}"; do pkill -P "$holder"; kill "$holder" 2>/dev/null; done

# --- 2. another process keeps the options' lock: the window's thread does not wait for it ------
# Sampled from the main thread's current system call (/proc/PID/syscall, x86-64 numbers): the
# lock's wait sleeps a millisecond at a time between tries (nanosleep, which the C library makes
# clock_nanosleep) or, were it to block, sits in flock. The window's thread may try the lock for
# 200 ms at each of the options' retries, 3 s apart, so about one sample in fifteen finds it
# there; one that waited as long as the last write at the close may (10 s) would be found there
# in three of four. What the thread does otherwise (waiting for events, or running, which a thread
# starved of the processor shows more often) is no fault.
rm -rf "$data_folder"
seed_first_start
start_app
wait_for 30 has_window $app_pid
options_lock=$data_folder/Tamber.globals.lock
hold "$options_lock" sleep 120
options_holder=${holders[-1]}
wait_for 5 bash -c "! flock -n '$options_lock' true" || fail "the options' lock is not held"
what="another process keeps the options' lock"
if choose_channel_at_rest "$what"; then
  if [ "$(uname -m)" != x86_64 ]; then
    echo "skipped: where the window's thread waits (the system call numbers read are x86-64's, this is $(uname -m))"
  elif ! read -r _ </proc/$app_pid/syscall 2>/dev/null; then
    echo "skipped: where the window's thread waits (/proc/$app_pid/syscall cannot be read here)"
  else
    # 100 samples over 10 s or more: more than three of the options' 3 s retries. At most one
    # in five may find the thread at the lock.
    at_lock=0; samples=0
    for ((i = 0; i < 100; i++)); do
      read -r call _ </proc/$app_pid/syscall 2>/dev/null || break
      samples=$((samples + 1))
      case $call in 35|230|73) at_lock=$((at_lock + 1)) ;; esac
      sleep 0.1
    done
    if (( samples > 0 && at_lock * 100 <= samples * 20 )); then
      pass "$what: the window's thread is at the lock in $at_lock of $samples samples"
    else
      fail "$what: the window's thread is at the lock in $at_lock of $samples samples"
    fi
  fi
  channel_is_5 && fail "$what: the channel was written while the lock was kept"
  pkill -P "$options_holder"; kill "$options_holder" 2>/dev/null
  released=$(date +%s)
  if wait_for 30 channel_is_5; then
    pass "$what: the options file holds MIDI channel 5 $(( $(date +%s) - released )) s after the lock's release"
  else
    fail "$what: the options file holds MIDI channel '$(key_of MidiChannel "$globals")' 30 s after the lock's release"
  fi
fi
kill -TERM $app_pid
await_exit $app_pid

# --- 3. as an ordinary account, with the lock files root left behind -------------------------
# setpriv and env run the command in their own process (no child), so the window is the
# started pid's.
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env env HOME="$HOME" DISPLAY="$DISPLAY")
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the lock files of another account need root to be made (this runs as $(id -un))"
elif ! "${as_nobody[@]}" test -x "$app"; then
  echo "skipped: the user nobody cannot run $app from here"
else
  rm -rf "$data_folder"
  seed_first_start
  for name in Tamber.globals.lock Tamber.programs.lock; do
    touch "$data_folder/$name"
    chmod 644 "$data_folder/$name"
  done
  # The home belongs to the user; only the lock files stay root's.
  chown -R nobody:nogroup "$HOME"
  chown root:root "$data_folder/Tamber.globals.lock" "$data_folder/Tamber.programs.lock"
  chmod 755 "$work"
  "${as_nobody[@]}" "$app" >>"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=($app_pid)
  choose_channel_5 "an ordinary account, root's lock files"
  [ "$(stat -c %U "$data_folder/Tamber.globals.lock")" = root ] || fail "root's lock file was replaced"
fi

finish
