# Sourced by the end-to-end scripts that run the application on their own virtual display and
# JACK server. Every process started here is stopped by its PID at exit; every wait is bounded.
# Sets: work (a throw-away folder, removed at exit), HOME, DISPLAY, JACK_DEFAULT_SERVER,
# data_folder; offers require_tools, start_display, start_window_manager, start_jack, start_app,
# wait_for, await_exit, window_of, has_window, geometry_of, editor_origin, choose_midi_channel_5,
# seed_first_start, pass, fail and finish.

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME"
data_folder=$HOME/.config/Corvane/Tamber
# A server of our own, so that other JACK servers on the machine are neither used nor disturbed.
export JACK_DEFAULT_SERVER=tamber-e2e-$$
# No session manager and no outside X authority: a window manager talks to our display only.
unset SESSION_MANAGER XAUTHORITY
pids=()
failures=0
passes=0

cleanup() {
  local pid i
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for ((i = 0; i < 10; i++)); do
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && break; done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }

# wait_for SECONDS COMMAND...: runs the command every 0.2 s until it succeeds.
wait_for() {
  local limit=$(( $1 * 5 )) i; shift
  for ((i = 0; i < limit; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
  done
}

# -noreset: by default the server resets when its last client leaves (the application quitting,
# or xdotool when nothing else is connected), and a client that connects during the reset, such
# as the next application started, is refused.
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_for 10 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
  # The application gives up at once when the display does not answer; on a busy machine make
  # sure it does before anything connects.
  wait_for 10 xdpyinfo || { echo "the display $DISPLAY does not answer"; cat "$work/xvfb.log"; exit 1; }
}

# openbox on the display, with a second try if the first start does not come up: on a loaded
# machine the first can be slow. Without a window manager it prints both logs and ends the script.
start_window_manager() {
  local attempt wm_pid
  for attempt in 1 2; do
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    pids+=($wm_pid)
    wait_for 20 wm_running && return 0
    kill "$wm_pid" 2>/dev/null
  done
  echo "openbox did not start on $DISPLAY"
  echo "--- openbox log"; cat "$work/openbox.log"
  echo "--- Xvfb log"; cat "$work/xvfb.log"
  xdpyinfo >/dev/null 2>&1 && echo "(the display answers)" || echo "(the display does not answer)"
  exit 1
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }

start_jack() {
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  pids+=($!)
  wait_for 10 jack_lsp || { echo "jackd did not start"; cat "$work/jackd.log"; exit 1; }
}

# Remembers in the fresh data folder that the first-start download question was answered, so
# that no dialog covers the editor.
seed_first_start() {
  mkdir -p "$data_folder"
  cat >"$data_folder/Tamber.globals" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="DownloadAlert" val="1"/>
</PROPERTIES>
XML
}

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

# Screen position of the editor's top left corner in a window whose content is the editor
# (EDITOR_WIDTH x EDITOR_HEIGHT) under the window's title bar, with equal borders on the
# other three sides.
editor_origin() {
  local x y w h border
  read -r x y w h <<<"$(geometry_of "$1")"
  border=$(( (w - $2) / 2 ))
  echo $(( x + border )) $(( y + h - border - $3 ))
}

# The editor's size at scale 1.
editor_width=1024; editor_height=512

# choose_midi_channel_5 WINDOW: MAIN -> SETTINGS, opens the MIDI channel list and chooses the
# item "Channel 5" (the opened list is scrolled to its chosen OMNI at the bottom). Each step
# waits for the page's or the list's animation.
choose_midi_channel_5() {
  local ex ey
  read -r ex ey <<<"$(editor_origin "$1" $editor_width $editor_height)"
  xdotool mousemove $((ex + 990)) $((ey + 105)) click 1
  sleep 1.5
  xdotool mousemove $((ex + 110)) $((ey + 115)) click 1
  sleep 1.5
  xdotool mousemove $((ex + 70)) $((ey + 186)) click 1
  sleep 0.5
}

# Waits (at most 20 s, then kills it) for the process to end and sets rc to its exit status.
# It polls instead of running a watchdog in a subshell: a subshell stopped by a signal would run
# the script's exit trap and tear everything down.
await_exit() {
  local pid=$1 i
  for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null; rc=$?
}

# Prints the summary line and ends the script with its result.
finish() {
  if (( failures > 0 )); then
    echo "--- application output"; tail -n 40 "$work/app.log"
    echo "$(basename "$0"): $passes passed, $failures failed"
    exit 1
  fi
  echo "$(basename "$0"): all $passes passed"
  exit 0
}
