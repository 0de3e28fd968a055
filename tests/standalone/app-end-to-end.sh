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
for tool in Xvfb openbox jackd jack_lsp xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME"
settings=$HOME/.config/Tamber/Tamber.settings
# This HOME has no data file. Until scenario 5 the first-start download question counts as
# answered, so that nothing covers the window: a modal question inside the window blocks the
# window's own (drawn) close button, which scenario 1 clicks. Scenario 5 starts with it open.
mkdir -p "$HOME/.config/Corvane/Tamber"
cat >"$HOME/.config/Corvane/Tamber/Tamber.globals" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="DownloadAlert" val="1"/>
</PROPERTIES>
XML
# A server of our own, so that other JACK servers on the machine are neither used nor disturbed.
export JACK_DEFAULT_SERVER=tamber-e2e-$$
pids=()
failures=0

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  sleep 0.5
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_for SECONDS COMMAND...: runs the command every 0.2 s until it succeeds.
wait_for() {
  local limit=$(( $1 * 5 )); shift
  for ((i = 0; i < limit; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}

# --- display and window manager ---------------------------------------------------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 10 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
# No session manager and no outside X authority: the window manager talks to our display only.
unset SESSION_MANAGER XAUTHORITY
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
# A second try if the first start does not come up: on a loaded machine the first can be slow.
for attempt in 1 2; do
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  wm_pid=$!
  pids+=($wm_pid)
  wait_for 20 wm_running && break
  kill "$wm_pid" 2>/dev/null
  if [ $attempt = 2 ]; then
    echo "openbox did not start on $DISPLAY"
    echo "--- openbox log"; cat "$work/openbox.log"
    echo "--- Xvfb log"; cat "$work/xvfb.log"
    xdpyinfo >/dev/null 2>&1 && echo "(the display answers)" || echo "(the display does not answer)"
    exit 1
  fi
done

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
wait_for 10 jack_lsp || { echo "jackd did not start"; cat "$work/jackd.log"; exit 1; }

# --- helpers ------------------------------------------------------------------------------------
app_pid=""
start_app() {
  "$app" >>"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=($app_pid)
}

# The id of the visible Tamber window of a process.
window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Tamber$' 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_of "$1")" ]; }

# x y width height of a window's inside, in screen coordinates.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# Waits (at most 20 s, then kills it) for the process to end and sets rc to its exit code.
# It polls instead of running a watchdog in a subshell: a subshell stopped by a signal would run
# this script's exit trap and tear everything down.
await_exit() {
  local pid=$1 i
  for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid"; rc=$?
}

key_of() { sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings"; }

check_five_keys() {
  [ -f "$settings" ] || { fail "$1: no settings file at $settings"; return; }
  for key in filterState audioSetup shouldMuteInput windowX windowY; do
    grep -q "name=\"$key\"" "$settings" || fail "$1: key $key not stored"
  done
  case "$(key_of filterState)" in [1-9]*.*) ;; *) fail "$1: filterState is not a stored block" ;; esac
}

# --- 1. first start: centred, connected in JACK; the close button quits and stores -------------
start_app
wait_for 30 has_window $app_pid || { fail "no window appeared"; cat "$work/app.log"; exit 1; }
win=$(window_of $app_pid)
sleep 1
read -r x y w h <<<"$(geometry_of "$win")"
cx=$((x + w / 2)); cy=$((y + h / 2))
if (( cx < 630 || cx > 650 || cy < 502 || cy > 522 )); then fail "first window not centred: $x $y $w $h"; fi

if ! wait_for 10 bash -c 'jack_lsp -c | grep -A2 "^Tamber:out_1" | grep -q "system:playback_1"'; then
  fail "Tamber:out_1 is not connected"; jack_lsp -c
fi
jack_lsp -c | grep -A2 "^Tamber:out_2" | grep -q "system:playback_2" || fail "Tamber:out_2 is not connected"

# Move the window somewhere that is not the centre, so that the restart can show it was restored.
xdotool windowmove "$win" 100 120
sleep 1
read -r moved_x moved_y _ _ <<<"$(geometry_of "$win")"
# The close button sits at the right end of the window's own title bar.
read -r x y w h <<<"$(geometry_of "$win")"
xdotool mousemove $((x + w - 14)) $((y + 12)) click 1
await_exit $app_pid
[ "$rc" = 0 ] || fail "close button: exit code $rc"
check_five_keys "close button"
[ "$(key_of windowX)" = "$moved_x" ] && [ "$(key_of windowY)" = "$moved_y" ] \
  || fail "stored position $(key_of windowX),$(key_of windowY) is not the window's $moved_x,$moved_y"

# --- 2. restart at the stored position; the window manager's close quits ----------------------
start_app
wait_for 30 has_window $app_pid || fail "no window at the restart"
win=$(window_of $app_pid)
sleep 1
read -r x y w h <<<"$(geometry_of "$win")"
[ "$x" = "$moved_x" ] && [ "$y" = "$moved_y" ] || fail "restart at $x,$y instead of $moved_x,$moved_y"
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --clearmodifiers alt+F4
await_exit $app_pid
[ "$rc" = 0 ] || fail "window manager's close: exit code $rc"

# --- 3. Ctrl+Q quits and stores ---------------------------------------------------------------
rm -f "$settings"
start_app
wait_for 30 has_window $app_pid || fail "no window for Ctrl+Q"
win=$(window_of $app_pid)
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
await_exit $app_pid
[ "$rc" = 0 ] || fail "Ctrl+Q: exit code $rc"
check_five_keys "Ctrl+Q"

# --- 4. SIGTERM quits and stores; a second instance runs beside the first ---------------------
rm -f "$settings"
start_app; first=$app_pid
start_app; second=$app_pid
wait_for 30 has_window $first || fail "first instance shows no window"
wait_for 30 has_window $second || fail "second instance shows no window"
sleep 1
kill -0 $first 2>/dev/null && kill -0 $second 2>/dev/null || fail "the two instances do not both run"
kill -TERM $second
await_exit $second
[ "$rc" = 0 ] || fail "SIGTERM: exit code $rc"
check_five_keys "SIGTERM"
kill -0 $first 2>/dev/null || fail "the first instance ended with the second"
kill -HUP $first
await_exit $first
[ "$rc" = 0 ] || fail "SIGHUP: exit code $rc"

# --- 5. SIGTERM while a dialog is open quits and stores ----------------------------------------
# A fresh data folder: no data file, the download question not yet answered, so the editor opens
# its modal question right after start. Quitting dismisses it and repeats the request.
rm -f "$settings"
rm -rf "$HOME/.config/Corvane"
start_app
wait_for 30 has_window $app_pid || fail "no window for the dialog case"
sleep 2
kill -TERM $app_pid
await_exit $app_pid
[ "$rc" = 0 ] || fail "SIGTERM with the download question open: exit code $rc"
check_five_keys "SIGTERM with a dialog open"
# The question was never answered: it was still open when the signal came.
globals=$HOME/.config/Corvane/Tamber/Tamber.globals
if [ -f "$globals" ] && grep -q 'name="DownloadAlert" val="1"' "$globals"; then
  fail "the download question was answered before the SIGTERM"
fi

if (( failures > 0 )); then
  echo "--- application output"; tail -n 40 "$work/app.log"
  echo "$failures failed"; exit 1
fi
echo "all passed"
