#!/usr/bin/env bash
# The display going away under the running application: after the window was moved and the MIDI
# channel changed on the settings page, the display server is killed. The application must end
# (exit status 1, as Xlib's own ending) having stored what a quit stores: the settings file with
# the processor state, the device setup and the window position, and the options file with the
# new channel.
# The channel change is kept pending by holding the options' lock (as a stuck instance would)
# from before the change until the application says the display went: the writes made from the
# window give up after a brief wait, and only the one made because the display went, which waits
# longer, can store it. Left to itself the change would be written 3 s after the click, and on a
# busy machine the steps between the click and the display's end can take longer than that.
#   app-display-loss.sh PATH_TO_TAMBER
set -u
app=$1
source "$(dirname "$0")/e2e-session.sh"
require_tools Xvfb jackd jack_lsp xdotool xwininfo flock

settings=$HOME/.config/Tamber/Tamber.settings
globals=$data_folder/Tamber.globals
start_display
xvfb_pid=${pids[-1]}
start_jack
seed_first_start

key_of() { sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$2"; }

start_app
if ! wait_for 30 has_window $app_pid; then
  fail "no window appeared"; finish
fi
win=$(window_of $app_pid)
await_main_page "at the start" "$win" || finish

# Somewhere that is not the centre, so that the stored position shows it is this session's.
xdotool windowmove "$win" 100 120
moved() { read -r x y _ _ <<<"$(geometry_of "$win")"; [ "$x,$y" = "100,120" ]; }
wait_for 20 moved || fail "the window did not move: $(geometry_of "$win")"

# The lock the application takes for the options (an existing file there is opened as it is, so
# this descriptor locks the very file the application does). The application was started before
# it was opened and does not share it; the short-lived tools started meanwhile do, and are gone
# by the time it is closed.
exec {options_lock}>>"$globals.lock"
flock -x -w 10 "$options_lock" || { fail "could not take the options' lock"; finish; }

choose_midi_channel_5 "the channel change" "$win" || finish

# The change cannot be written while the lock is held, and a first start has written no
# settings yet: whatever is stored below was stored because the display went.
if grep -q 'name="MidiChannel"' "$globals"; then
  fail "the channel was written while its lock was held; the check below proves nothing"
fi
[ -f "$settings" ] && fail "a settings file exists before the display went"

kill "$xvfb_pid"
# Let go once the application is saving because the display went: its last write waits (up to
# 10 s) for the lock and must then store the change.
said_display_lost() { grep -q "connection to the display was lost" "$work/app.log"; }
wait_for 20 said_display_lost
exec {options_lock}>&-
await_exit $app_pid
[ "$rc" = 1 ] && pass "display killed: exit status 1" || fail "display killed: exit status $rc, not 1"
grep -q "connection to the display was lost" "$work/app.log" && pass "the application says why it ends" \
  || fail "no word about the lost display in the application's output"

if [ ! -f "$settings" ]; then
  fail "no settings file at $settings"
else
  missing=""
  for key in filterState audioSetup shouldMuteInput windowX windowY; do
    grep -q "name=\"$key\"" "$settings" || missing="$missing $key"
  done
  [ -z "$missing" ] && pass "the settings file holds all five keys" || fail "keys not stored:$missing"
  case "$(key_of filterState "$settings")" in
    [1-9]*.*) pass "filterState is a stored block" ;;
    *) fail "filterState is not a stored block" ;;
  esac
  [ "$(key_of windowX "$settings"),$(key_of windowY "$settings")" = "100,120" ] \
    && pass "the moved position is stored" \
    || fail "stored position $(key_of windowX "$settings"),$(key_of windowY "$settings") is not 100,120"
fi

[ "$(key_of MidiChannel "$globals")" = 5 ] && pass "the options file holds MIDI channel 5" \
  || fail "the options file holds MIDI channel '$(key_of MidiChannel "$globals")', not 5"
grep -q 'name="DownloadAlert" val="1"' "$globals" && pass "the options file kept its other option" \
  || fail "the options file lost DownloadAlert"
finish
