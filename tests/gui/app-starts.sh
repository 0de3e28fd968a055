#!/usr/bin/env bash
# The application starts under a display and keeps running, and without one it says why and
# exits non-zero instead of crashing.
#   app-starts.sh PATH_TO_TAMBER
set -u
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"

out=$(env -u DISPLAY "$app" 2>&1); rc=$?
if [ $rc -eq 0 ] || ! grep -q "display" <<<"$out"; then
  echo "without a display: exit $rc, output: $out"; exit 1
fi

# The first start makes the data folder, the options file and the program bank. They are waited
# for (at most 40 s: the limit only stops a start that hangs, well inside the test's own), and
# the application must still run a while after.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  folder=$1/.config/Corvane/Tamber
  "$0" & pid=$!
  ended_early() { wait $pid; echo "the application ended early: exit $?"; exit 1; }
  while (( SECONDS < 40 )); do
    [ -f "$folder/Tamber.globals" ] && [ -f "$folder/Tamber.programs" ] && break
    kill -0 $pid 2>/dev/null || ended_early
    sleep 0.2
  done
  for f in Tamber.globals Tamber.programs; do
    [ -f "$folder/$f" ] || { echo "missing $f after $SECONDS s"; kill $pid; wait $pid 2>/dev/null; exit 1; }
  done
  sleep 2
  kill -0 $pid 2>/dev/null || ended_early
  kill $pid; wait $pid 2>/dev/null
  exit 0' "$app" "$home" || exit 1
echo "1 passed, 0 failed"
