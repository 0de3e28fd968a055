#!/usr/bin/env bash
# The application end to end, as a user meets it: a virtual display with a window manager
# (openbox) and a JACK server (dummy driver). Checks that the window opens centred, that Tamber's
# outputs are connected in JACK, that a click on the close button, the window manager's close,
# Ctrl+Q and SIGTERM all quit with exit code 0 and store the settings, that a restart opens at the
# stored position, that a second instance runs beside the first, that SIGTERM while a dialog
# is open (the first-start download question: this HOME has no data file) still quits with 0 and
# stores the settings, that the window keeps its size against an outside resize, and that showing
# the pad board keeps a window that stands low on the screen.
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

# An outside resize, by another program and by the window manager's Alt+right-drag: the window
# keeps its size, and the window manager is told that the size is fixed (minimum = maximum).
read -r x y w h <<<"$(geometry_of "$win")"
xdotool windowsize "$win" 700 500
xdotool mousemove $((x + w - 20)) $((y + h - 20)) keydown alt mousedown 3 \
  mousemove $((x + 600)) $((y + 400)) sleep 0.5 mouseup 3 keyup alt
# Nothing may change, and an absence shows no moment to wait for: the size is read a second later.
sleep 1
read -r _ _ w2 h2 <<<"$(geometry_of "$win")"
[ "${w2}x$h2" = "${w}x$h" ] && pass "an outside resize leaves the window at its size" \
  || fail "an outside resize made the window ${w2}x$h2 instead of ${w}x$h"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
grep -q "minimum size: $w by $h" <<<"$hints" && grep -q "maximum size: $w by $h" <<<"$hints" \
  && pass "the window manager is told the size is fixed" || fail "size hints without the fixed size: $hints"

# Move the window somewhere that is not the centre, so that the restart can show it was restored.
read -r centred_x centred_y _ _ <<<"$(geometry_of "$win")"
xdotool windowmove "$win" 100 120
moved_away() { read -r moved_x moved_y _ _ <<<"$(geometry_of "$win")"; [ "$moved_x,$moved_y" != "$centred_x,$centred_y" ]; }
wait_for 5 moved_away || fail "the window did not move from $centred_x,$centred_y"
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
await_main_page "Ctrl+Q" "$win"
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
await_main_page "the first instance" "$(window_of $first)"
await_main_page "the second instance" "$(window_of $second)"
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
await_shown "the download question at the first start" "$(window_of $app_pid)" "$download_question_shown"
kill -TERM $app_pid
await_exit $app_pid
[ "$rc" = 0 ] && pass "SIGTERM with the download question open: exit code 0" || fail "SIGTERM with the download question open: exit code $rc"
check_five_keys "SIGTERM with a dialog open"
# The question was never answered: it was still open when the signal came.
globals=$data_folder/Tamber.globals
if [ -f "$globals" ] && grep -q 'name="DownloadAlert" val="1"' "$globals"; then
  fail "the download question was answered before the SIGTERM"
fi

# --- 6. the pad board switched on while the window stands low: it stays on the screen ----------
# Stored at y = 400 on the 1024-pixel screen, the window would grow 256 pixels past its bottom.
seed_first_start
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="windowX" val="100"/>
  <VALUE name="windowY" val="400"/>
</PROPERTIES>
XML
start_app
wait_for 30 has_window $app_pid || fail "no window for the pad board"
win=$(window_of $app_pid)
stands_low() { read -r x y w h <<<"$(geometry_of "$win")"; [ "$y" = 400 ]; }
wait_for 15 stands_low || fail "the window does not stand at its stored place: $(geometry_of "$win")"
read -r x y w h <<<"$(geometry_of "$win")"
# The SETTINGS page's gear on the main page, then the "Always Show Drum Pads" switch there.
await_main_page "the pad board" "$win"
click_editor "$win" 990 105
await_shown "the pad board: the SETTINGS page after a click on the gear" "$win" "$settings_shown"
click_editor "$win" 190 395
grown() { read -r x2 y2 w2 h2 <<<"$(geometry_of "$win")"; [ "$h2" = $((h + 256)) ]; }
on_screen() { read -r x2 y2 w2 h2 <<<"$(geometry_of "$win")"; (( y2 >= 0 && y2 + h2 <= 1024 )); }
if wait_for 5 grown; then
  wait_for 5 on_screen && pass "the window with the pad board is on the screen (at y $y2, ${h2} high)" \
    || fail "the window with the pad board reaches off the screen: y $y2, ${h2} high"
else
  fail "the pad board did not show: the window is $(geometry_of "$win")"
fi
kill -TERM $app_pid
await_exit $app_pid

finish
