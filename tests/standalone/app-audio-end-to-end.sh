#!/usr/bin/env bash
# The application's sound end to end: on a virtual display with a dummy JACK server, a fresh
# Tamber is recorded through JACK while a click on the small kick pad plays the kick. The
# recording must be silent before the click and hold a kick after it (tamber-kick-check).
# MIDI from a device needs the ALSA sequencer; where it exists, notes from a virtual port are
# played too, else the script says it skipped them (the shell's tests cover the MIDI path in
# process).
#   app-audio-end-to-end.sh PATH_TO_TAMBER PATH_TO_TAMBER_KICK_CHECK
set -u
app=$1
kick_check=$2
source "$(dirname "$0")/e2e-session.sh"
require_tools Xvfb jackd jack_lsp jack_rec xdotool xwininfo

# The editor's size at scale 1 and the small kick pad's place on the MAIN page.
editor_width=1024; editor_height=512
pad_x=15; pad_y=112; pad_size=30
# The recording: the click comes once it holds `click_at_ms` of sound.
record_seconds=8; click_at_ms=2500

start_display
start_jack
seed_first_start

start_app
if ! wait_for 30 has_window $app_pid; then
  fail "no window appeared"; finish
fi
if ! wait_for 10 bash -c 'jack_lsp | grep -q "^Tamber:out_2$"'; then
  fail "Tamber has no JACK outputs"; jack_lsp; finish
fi
win=$(window_of $app_pid)
await_main_page "at the start" "$win" || finish

# record FILE SECONDS: records Tamber's two outputs; returns once the recording runs.
rec_pid=""
record() {
  jack_rec -f "$1" -d "$2" -b 16 Tamber:out_1 Tamber:out_2 >>"$work/jack_rec.log" 2>&1 &
  rec_pid=$!
  pids+=($rec_pid)
  wait_for 20 bash -c "jack_lsp | grep -q '^jackrec:input2$'" && wait_for 20 test -s "$1"
}

# recorded_ms FILE: how much sound jack_rec has written to FILE so far, in milliseconds: 16-bit
# frames of two channels at the server's 48 kHz, after the header, which ends with the data
# chunk's name and size.
recorded_ms() {
  local size offset
  size=$(stat -c %s "$1" 2>/dev/null) || { echo 0; return; }
  offset=$(head -c 4096 "$1" | grep -obUa data | head -n1 | cut -d: -f1)
  [ -n "$offset" ] && (( size >= offset + 8 )) || { echo 0; return; }
  echo $(( (size - offset - 8) / 4 * 1000 / 48000 ))
}

# await_recorded FILE MILLISECONDS: waits until the recording holds that much sound. Times within
# a recording are taken by its own clock, not the wall clock: the dummy JACK server runs without
# real-time priority, and starved, it loses cycles, so the recording falls behind the wall clock.
# What is in the file never runs ahead of what was recorded, so a step taken after this comes
# later than MILLISECONDS into the recording. Bounded (60 s) only to stop a stalled recording.
await_recorded() {
  local i
  for ((i = 0; i < 1200; i++)); do
    (( $(recorded_ms "$1") >= $2 )) && return 0
    sleep 0.05
  done
  return 1
}

# await_recording: waits (bounded, generously: see await_recorded) for jack_rec to end on its own.
await_recording() {
  local seconds=$1 i
  for ((i = 0; i < (seconds * 4 + 30) * 5; i++)); do kill -0 "$rec_pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$rec_pid" 2>/dev/null && { fail "jack_rec did not end"; kill "$rec_pid"; }
  wait "$rec_pid" 2>/dev/null
}

# --- 1. nothing played: the application's output is silent (and the check finds no kick) ------
record "$work/idle.wav" 2 || fail "jack_rec did not start"
await_recording 2
if out=$("$kick_check" "$work/idle.wav" 0 2>&1); then
  fail "a kick in the idle recording: $out"
else
  grep -q "no sound at all" <<<"$out" && pass "silent while nothing plays" || fail "idle recording: $out"
fi

# --- 2. a click on the small kick pad plays a kick ------------------------------------------
read -r ex ey <<<"$(editor_origin "$win" $editor_width $editor_height)"
click_x=$((ex + pad_x + pad_size / 2)); click_y=$((ey + pad_y + pad_size / 2))
if ! record "$work/kick.wav" $record_seconds; then
  fail "jack_rec did not start"
elif ! await_recorded "$work/kick.wav" $click_at_ms; then
  fail "the recording did not reach $click_at_ms ms (it holds $(recorded_ms "$work/kick.wav") ms)"
else
  xdotool mousemove $click_x $click_y click 1
  await_recording $record_seconds
  # Silence is required until a little before the click.
  if out=$("$kick_check" "$work/kick.wav" 2.0 2>&1); then
    pass "click on the kick pad at $click_x,$click_y: $(head -n1 <<<"$out" | sed 's/^[^:]*: //')"
  else
    fail "click on the kick pad at $click_x,$click_y: $out"
  fi
fi

# --- 3. MIDI from a device -------------------------------------------------------------------
if [ -e /dev/snd/seq ] && command -v aconnect >/dev/null && command -v aplaymidi >/dev/null; then
  # The sequencer exists: a virtual port of aplaymidi's, connected to Tamber's input client
  # when the application shows one, plays a kick note.
  if tamber_client=$(aconnect -o 2>/dev/null | sed -n "s/^client \([0-9]*\): '[^']*Tamber[^']*'.*/\1/p" | head -n1) \
     && [ -n "$tamber_client" ]; then
    printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\231\44\144\140\211\44\0\0\377\57\0' >"$work/kick.mid"
    if ! record "$work/midi.wav" 4; then
      fail "jack_rec did not start for the MIDI note"
    elif ! await_recorded "$work/midi.wav" 2000; then
      fail "the recording for the MIDI note did not reach 2000 ms"
    else
      aplaymidi -p "$tamber_client:0" "$work/kick.mid" >>"$work/aplaymidi.log" 2>&1
      await_recording 4
      out=$("$kick_check" "$work/midi.wav" 1.5 2>&1) && pass "MIDI note from the sequencer: kick" \
        || fail "MIDI note from the sequencer: $out"
    fi
  else
    echo "MIDI from a device: skipped, the ALSA sequencer shows no Tamber input (no MIDI input enabled)"
  fi
else
  echo "MIDI from a device: skipped, no ALSA sequencer here (/dev/snd/seq, aconnect or aplaymidi missing);" \
       "the shell's in-process tests drive the MIDI path"
fi

kill -TERM $app_pid
await_exit $app_pid
[ "$rc" = 0 ] || fail "SIGTERM: exit status $rc"
finish
