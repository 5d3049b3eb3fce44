#!/bin/bash
# tests/windows/window.sh: the Windows window under wine on a private Xvfb, typed at with real
# key events from xdotool. A session with --record types text, takes a Print Screen and ends
# with Escape: exit 0, the PNG written, and the native runner's replay of the recording snaps,
# at the Print Screen's moment, the same bytes (the typed text on the same screen). A second
# session in the same folder replaces its recording (moved into place once closed, as Windows
# moves no open file) and leaves no temporary file.
# Usage: window.sh NATIVE_RUNNER WINE_SH WINEPREFIX WINDOWS_PROGRAM
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: window.sh NATIVE_RUNNER WINE_SH WINEPREFIX WINDOWS_PROGRAM" >&2; exit 2; }
native=$1 wine=$2 prefix=$3 program=$4
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "window.sh: $tool is missing: install xvfb and xdotool" >&2; exit 2; }
done
# A wine prefix's wineserver draws every window of the prefix on the display of the program that
# started it, and outlives its last program by a few seconds: sessions in one prefix go one at
# a time, each with a wineserver of its own display, stopped when it is done.
exec {lock}>"$prefix.window-lock"
flock "$lock"
work=$(mktemp -d "${TMPDIR:-/tmp}/entrybox-winewindow-XXXXXX")
xvfb=
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window.sh: $*" >&2
  for log in "$work"/*.err; do [ -f "$log" ] && { echo "--- $log" >&2; tail -20 "$log" >&2; }; done
  exit 1
}

# A prefix made on first use shows wine's windows while it is made: make it before there is a
# display, and let its server end, so that the sessions' server is of their display.
env -u DISPLAY "$wine" "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>"$work/prefix.err" ||
  fail "wine could not run in $prefix"
WINEPREFIX=$prefix wineserver -w

# Xvfb writes its display's number once it takes connections.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb reported no display"
export DISPLAY=:$(tr -d '\n' <"$work/display")

# Starts a session in the work folder with Arguments; its process id in $session.
start() {
  (cd "$work" && exec "$wine" "$prefix" "$program" "$@" >"$work/out.txt" 2>"$work/session.err") &
  session=$!
  # xdotool quits at an X error, which wine's own short-lived windows give when one goes
  # between being listed and being looked at: look again until the window is there.
  window=
  local deadline=$((SECONDS + 60))
  while [ -z "$window" ]; do
    [ $SECONDS -lt $deadline ] || fail "the session ($*) showed no window within 60 s"
    kill -0 "$session" 2>/dev/null || fail "the session ($*) ended before its window opened"
    window=$(xdotool search --onlyvisible --name '^entrybox' 2>/dev/null | head -1) || window=
    [ -n "$window" ] || sleep 0.2
  done
  xdotool windowfocus --sync "$window"
  # The box takes keys once it is open, after the program's first frames.
  sleep 2
}
# Waits for the session to end, and then its wineserver, which ends wine's desktop with it
# (a window made while they end is refused): its exit status in $code.
finish() {
  code=0
  timeout 60 tail --pid="$session" -f /dev/null || fail "the session did not end within 60 s"
  wait "$session" || code=$?
  WINEPREFIX=$prefix timeout 60 wineserver -w || fail "the session's wineserver did not end within 60 s"
}

mkdir -p "$work/shots"
start --record rec.play --shots shots
xdotool type --delay 80 "hello"
sleep 0.5
xdotool key Print
sleep 0.5
# Enter closes the box on the result screen, where Escape ends the program.
xdotool key Return
sleep 1.5
xdotool key Escape
finish
[ "$code" -eq 0 ] || fail "Escape ended the session with $code, not 0"
[ -f "$work/shots/entrybox-0001.png" ] || fail "Print Screen wrote no shots/entrybox-0001.png"
grep -q '^snap entrybox-0001.png$' "$work/rec.play" || fail "the recording has no snap: $(cat "$work/rec.play")"

# The recording replayed on the native runner: the same screen where Print Screen was taken.
mkdir -p "$work/replay"
(cd "$work" && "$native" --shots replay rec.play >/dev/null 2>"$work/replay.err") ||
  fail "the native runner could not replay the recording: $(cat "$work/rec.play")"
cmp "$work/shots/entrybox-0001.png" "$work/replay/entrybox-0001.png" ||
  fail "the window's Print Screen is not the runner's snap of the recording"

# A second session in the same folder replaces the recording.
cp "$work/rec.play" "$work/first.play"
start --record rec.play
xdotool type --delay 80 "bye"
sleep 0.5
xdotool key Return
sleep 1.5
xdotool key Escape
finish
[ "$code" -eq 0 ] || fail "the second session ended with $code, not 0"
cmp -s "$work/rec.play" "$work/first.play" && fail "the second recording did not replace the first"
grep -q '^type bye$\|^type b$' "$work/rec.play" || fail "the second recording lacks its keys: $(cat "$work/rec.play")"
leftovers=$(find "$work" -name '.entrybox-*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
echo "window.sh: typed, shot, replayed the same, ended with 0, recorded again over the first"
