# Sourced by the end-to-end scripts that run the application on their own virtual display and
# JACK server. Every process started here is stopped by its PID at exit; every wait is bounded.
# Sets: work (a throw-away folder, removed at exit), HOME, DISPLAY, JACK_DEFAULT_SERVER,
# data_folder; offers require_tools, start_display, start_window_manager, start_jack, start_app,
# wait_for, await_exit, window_of, has_window, geometry_of, editor_origin, await_shown,
# await_main_page, choose_midi_channel_5, seed_first_start, pass, fail and finish.
# Each step that clicks waits first for what the window shows (a pixel of the editor's own art),
# never for a fixed time. The sourcing script sets `app` first: the pixel reader is looked for
# beside it in the build tree unless TAMBER_SCREEN_PIXEL names it.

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

# What the editor shows where, at scale 1 (x y rrggbb): pixels of its own art and skin, away from
# any text, each of them unlike the others' pages there.
main_gear_shown="990 105 838684"        # MAIN: the SETTINGS gear, the pointer elsewhere
settings_shown="100 250 0c0e0f"         # SETTINGS: the GLOBAL panel below its switches
channel_list_open="15 460 101010"       # SETTINGS: the MIDI channel list, opened to its full length
channel_list_closed="15 460 16191b"     # SETTINGS: the page where that list's bottom was
download_question_shown="512 200 1a1415" # MAIN: the body of the first start's download question

screen_pixel=${TAMBER_SCREEN_PIXEL:-$(dirname "$app")/../tools/screen-pixel/tamber-screen-pixel}
pixel_is() { [ "$("$screen_pixel" "$1" "$2" 2>/dev/null)" = "$3" ]; }

# await_shown STEP WINDOW "X Y COLOUR" [SECONDS]: waits (20 s unless given) until the editor in
# WINDOW shows COLOUR at X,Y; otherwise fails naming STEP and what is there instead.
await_shown() {
  local step=$1 window=$2 x y colour ex ey
  read -r x y colour <<<"$3"
  read -r ex ey <<<"$(editor_origin "$window" $editor_width $editor_height)"
  wait_for "${4:-20}" pixel_is $((ex + x)) $((ey + y)) "$colour" && return 0
  fail "$step: not shown within ${4:-20} s (the editor's pixel at $x,$y is" \
       "$("$screen_pixel" $((ex + x)) $((ey + y)) 2>&1), not $colour)"
  return 1
}

# await_main_page WHAT WINDOW: the editor has painted its MAIN page and takes input.
await_main_page() { await_shown "$1: the MAIN page" "$2" "$main_gear_shown" 30; }

# click_editor WINDOW X Y: a click at the editor's X,Y.
click_editor() {
  local ex ey
  read -r ex ey <<<"$(editor_origin "$1" $editor_width $editor_height)"
  xdotool mousemove $((ex + $2)) $((ey + $3)) click 1
}

# choose_midi_channel_5 WHAT WINDOW: MAIN -> SETTINGS, opens the MIDI channel list and chooses
# the item "Channel 5" (the opened list is scrolled to its chosen OMNI at the bottom). Each click
# waits for the page or the list it needs; false, with the step that did not happen named, when
# one does not show.
choose_midi_channel_5() {
  local what=$1 window=$2
  await_main_page "$what" "$window" || return 1
  click_editor "$window" 990 105
  await_shown "$what: the SETTINGS page after a click on the gear" "$window" "$settings_shown" || return 1
  click_editor "$window" 110 115
  await_shown "$what: the MIDI channel list after a click on its box" "$window" "$channel_list_open" || return 1
  click_editor "$window" 70 186
  await_shown "$what: the MIDI channel list closed after a click on Channel 5" "$window" "$channel_list_closed"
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
