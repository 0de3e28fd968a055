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

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" & pid=$!
  sleep 4
  if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "the application ended early: exit $?"; exit 1; fi
  kill $pid; wait $pid 2>/dev/null
  exit 0' "$app" || exit 1

# The first start made the data folder, the options file and the program bank.
for f in Tamber.globals Tamber.programs; do
  [ -f "$home/.config/Corvane/Tamber/$f" ] || { echo "missing $f"; exit 1; }
done
echo "1 passed, 0 failed"
