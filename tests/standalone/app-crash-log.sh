#!/usr/bin/env bash
# The crash log of the running application: `kill -SEGV` ends it with SIGKILL (exit status
# 137) and leaves a well-formed CrashLog.txt in the data folder, whose frames carry the
# application's function names. A link planted at the log's temporary name, pointing at another
# file of the user's, leaves that file as it was.
#   app-crash-log.sh PATH_TO_TAMBER
set -u
app=$1
source "$(dirname "$0")/e2e-session.sh"
require_tools Xvfb jackd jack_lsp xdotool xwininfo

start_display
start_jack
seed_first_start
log=$data_folder/CrashLog.txt
victim=$HOME/letter.txt
echo "the user's own words" >"$victim"
ln -s "$victim" "$data_folder/CrashLog.txt.writing"

start_app
if ! wait_for 30 has_window $app_pid; then
  fail "no window appeared"; finish
fi
await_main_page "at the start" "$(window_of $app_pid)"
kill -SEGV $app_pid
await_exit $app_pid
[ "$rc" = 137 ] && pass "kill -SEGV: exit status 137" || fail "kill -SEGV: exit status $rc, not 137"

[ "$(cat "$victim")" = "the user's own words" ] && pass "the file linked at the temporary name is unchanged" \
  || fail "the file linked at the temporary name was changed"
if [ ! -f "$log" ] || [ -L "$log" ]; then
  fail "no crash log at $log"; finish
fi

# Line by line, with the CR of each line break removed (the last line has no line break).
mapfile -t lines < <(sed 's/\r$//' "$log")
n=${#lines[@]}
frames=$((n - 6))
first='^Stack trace recorded on ([1-9]|[12][0-9]|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} ([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$'
[[ ${lines[0]} =~ $first ]] && pass "time stamp line" || fail "first line: ${lines[0]}"
[ "${lines[1]}" = "Operating system: Linux $(uname -r)" ] && pass "operating system line" || fail "second line: ${lines[1]}"
[ -z "${lines[2]}" ] && [ -z "${lines[n-3]}" ] && [ -z "${lines[n-2]}" ] \
  && pass "empty lines around the frames" || fail "the empty lines are missing"
(( frames >= 1 && frames <= 128 )) && pass "$frames frame lines" || fail "$frames frame lines"
[[ ${lines[n-1]} == *SIGSEGV* ]] && pass "last line names SIGSEGV" || fail "last line: ${lines[n-1]}"

# CR LF only: as many CRs as line breaks, and none without its LF; no final line break.
crs=$(tr -cd '\r' <"$log" | wc -c)
lfs=$(tr -cd '\n' <"$log" | wc -c)
crlfs=$(grep -c $'\r$' "$log")
[ "$crs" = "$lfs" ] && [ "$crlfs" = "$lfs" ] && pass "CR LF line ends" || fail "line ends: $crs CR, $lfs LF, $crlfs CR LF"
[ -n "$(tail -c1 "$log")" ] && pass "no final line break" || fail "the log ends with a line break"

# The application exports its symbols: frames of the executable name their functions.
grep -q "$(basename "$app")(_Z" "$log" && pass "the application's frames are named" \
  || fail "no named frame of $(basename "$app") in the log"
finish
