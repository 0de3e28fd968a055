#!/usr/bin/env bash
# The application end to end, as a user meets it: a virtual display with a window manager
# (openbox) and a JACK server (dummy driver). Checks that the window opens centred, that Tamber's
# outputs are connected in JACK, that a click on the close button, the window manager's close,
# Ctrl+Q and SIGTERM all quit with exit code 0 and store the settings, that a restart opens at the
# stored position, that a second instance runs beside the first, and that SIGTERM while a dialog
# is open (the first-start download question: this HOME has no data file) still quits with 0 and
# stores the settings.
# Every process this script starts is stopped by its PID; every wait is bounded.
#   app-end-to-end.sh PATH_TO_TAMBER
set -u
app=$1
source "$(dirname "$0")/e2e-session.sh"
require_tools Xvfb openbox xprop jackd jack_lsp xdotool xwininfo

settings=$HOME/.config/Tamber/Tamber.settings
# This HOME has no data file. Until scenario 5 the first-start download question counts as
# answered, so that nothing covers the window: a modal question inside the window blocks the
# window's own (drawn) close button, which scenario 1 clicks. Scenario 5 starts with it open.
seed_first_start

start_display
start_window_manager
start_jack

key_of() { sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings"; }

check_five_keys() {
  local before=$failures key
  [ -f "$settings" ] || { fail "$1: no settings file at $settings"; return; }
  for key in filterState audioSetup shouldMuteInput windowX windowY; do
    grep -q "name=\"$key\"" "$settings" || fail "$1: key $key not stored"
  done
  case "$(key_of filterState)" in [1-9]*.*) ;; *) fail "$1: filterState is not a stored block" ;; esac
  (( failures == before )) && pass "$1: the settings are stored"
}

# --- 1. first start: centred, connected in JACK; the close button quits and stores -------------
start_app
wait_for 30 has_window $app_pid || { fail "no window appeared"; finish; }
win=$(window_of $app_pid)
# The centre of the window within 10 pixels of the screen's. Polled for up to 15 s: on a loaded
# machine the window can show before the window manager has framed and placed it.
centred() {
  local x y w h
  read -r x y w h <<<"$(geometry_of "$win")"
  (( x + w / 2 >= 630 && x + w / 2 <= 650 && y + h / 2 >= 502 && y + h / 2 <= 522 ))
}
if wait_for 15 centred; then pass "first window centred"
else fail "first window not centred: $(geometry_of "$win")"; fi

if wait_for 10 bash -c 'jack_lsp -c | grep -A2 "^Tamber:out_1" | grep -q "system:playback_1"'; then
  pass "Tamber:out_1 is connected"
else
  fail "Tamber:out_1 is not connected"; jack_lsp -c
fi
jack_lsp -c | grep -A2 "^Tamber:out_2" | grep -q "system:playback_2" && pass "Tamber:out_2 is connected" \
  || fail "Tamber:out_2 is not connected"

# Move the window somewhere that is not the centre, so that the restart can show it was restored.
xdotool windowmove "$win" 100 120
sleep 1
read -r moved_x moved_y _ _ <<<"$(geometry_of "$win")"
# The close button sits at the right end of the window's own title bar.
read -r x y w h <<<"$(geometry_of "$win")"
xdotool mousemove $((x + w - 14)) $((y + 12)) click 1
await_exit $app_pid
[ "$rc" = 0 ] && pass "close button: exit code 0" || fail "close button: exit code $rc"
check_five_keys "close button"
[ "$(key_of windowX)" = "$moved_x" ] && [ "$(key_of windowY)" = "$moved_y" ] \
  && pass "the moved position is stored" || fail "stored position $(key_of windowX),$(key_of windowY) is not the window's $moved_x,$moved_y"

# --- 2. restart at the stored position; the window manager's close quits ----------------------
start_app
wait_for 30 has_window $app_pid || fail "no window at the restart"
win=$(window_of $app_pid)
# Polled for up to 15 s, as the centring above: on a loaded machine the window can show before
# the window manager has placed it.
at_stored_position() {
  read -r x y w h <<<"$(geometry_of "$win")"
  [ "$x" = "$moved_x" ] && [ "$y" = "$moved_y" ]
}
if wait_for 15 at_stored_position; then pass "restart at the stored position"
else fail "restart at $x,$y instead of $moved_x,$moved_y"; fi
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --clearmodifiers alt+F4
await_exit $app_pid
[ "$rc" = 0 ] && pass "window manager's close: exit code 0" || fail "window manager's close: exit code $rc"

# --- 3. Ctrl+Q quits and stores ---------------------------------------------------------------
rm -f "$settings"
start_app
wait_for 30 has_window $app_pid || fail "no window for Ctrl+Q"
win=$(window_of $app_pid)
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
await_exit $app_pid
[ "$rc" = 0 ] && pass "Ctrl+Q: exit code 0" || fail "Ctrl+Q: exit code $rc"
check_five_keys "Ctrl+Q"

# --- 4. SIGTERM quits and stores; a second instance runs beside the first ---------------------
rm -f "$settings"
start_app; first=$app_pid
start_app; second=$app_pid
wait_for 30 has_window $first || fail "first instance shows no window"
wait_for 30 has_window $second || fail "second instance shows no window"
sleep 1
kill -0 $first 2>/dev/null && kill -0 $second 2>/dev/null && pass "a second instance runs beside the first" \
  || fail "the two instances do not both run"
kill -TERM $second
await_exit $second
[ "$rc" = 0 ] && pass "SIGTERM: exit code 0" || fail "SIGTERM: exit code $rc"
check_five_keys "SIGTERM"
kill -0 $first 2>/dev/null || fail "the first instance ended with the second"
kill -HUP $first
await_exit $first
[ "$rc" = 0 ] && pass "SIGHUP: exit code 0" || fail "SIGHUP: exit code $rc"

# --- 5. SIGTERM while a dialog is open quits and stores ----------------------------------------
# A fresh data folder: no data file, the download question not yet answered, so the editor opens
# its modal question right after start. Quitting dismisses it and repeats the request.
rm -f "$settings"
rm -rf "$data_folder"
start_app
wait_for 30 has_window $app_pid || fail "no window for the dialog case"
sleep 2
kill -TERM $app_pid
await_exit $app_pid
[ "$rc" = 0 ] && pass "SIGTERM with the download question open: exit code 0" || fail "SIGTERM with the download question open: exit code $rc"
check_five_keys "SIGTERM with a dialog open"
# The question was never answered: it was still open when the signal came.
globals=$data_folder/Tamber.globals
if [ -f "$globals" ] && grep -q 'name="DownloadAlert" val="1"' "$globals"; then
  fail "the download question was answered before the SIGTERM"
fi

finish
