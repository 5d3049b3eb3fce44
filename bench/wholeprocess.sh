#!/usr/bin/env bash
# bench/wholeprocess.sh: whole-process figures, each beside its peer, printed side by side in
# one run, medians of alternating runs. Run from the source tree after a build:
#
#   bench/wholeprocess.sh [BUILD] [--quick]
#
# BUILD defaults to build. --quick makes one short run of everything (CI keeps the script
# working that way); the figures in BENCHMARKS.md come from full runs. The window figures run
# on private Xvfb servers, one for each scale (the first window takes the largest whole scale
# that fits the screen).
#   session    entrybox-play running bench/session.play (the demo, one PNG) | entrybox_onepng
#   scripts    entrybox-play's peak memory for scripts of 1000, 10000 and 100000 keys
#   start      entrybox start to first frame and memory then | entrybox_barewindow, without a
#              sound device (SDL_AUDIODRIVER unset, on a machine without one) and with SDL's
#              dummy device
#   phases     the same starts taken apart: the means of the phases between the SDL calls
#              of each program, marked by bench/startmarks.cpp preloaded into both
#   idle       entrybox's share of a processor and its wake-ups while the cursor blinks | the
#              bare window blinking a rectangle as often, at scales 1, 2 and 4, without a sound
#              device and with SDL's dummy one
set -euo pipefail

cd "$(dirname "$0")/.."
SOURCE=$PWD
BUILD=build
RUNS=15
# A start varies by a third of itself from run to run (mostly in SDL's own start, the same in
# both programs), where the gap between the programs is a few percent: with 41 runs the ratio
# of the medians still moved between 1.04 and 1.13 from one run of this script to the next.
# A start takes a tenth of a second, so the starts take many runs.
START_RUNS=201
IDLE_SECONDS=10
IDLE_RUNS=5
for arg in "$@"; do
  case "$arg" in
    --quick) RUNS=1 START_RUNS=1 IDLE_SECONDS=1 IDLE_RUNS=1 ;;
    -*) echo "usage: bench/wholeprocess.sh [BUILD] [--quick]" >&2; exit 2 ;;
    *) BUILD=$arg ;;
  esac
done
BUILD=$(cd "$BUILD" && pwd)
MEASURE=$BUILD/bench/entrybox_measure
MARKS_LIB=$BUILD/bench/libentrybox_startmarks.so
for tool in "$MEASURE" "$BUILD/bench/entrybox_barewindow" "$BUILD/bench/entrybox_onepng" \
  "$BUILD/entrybox" "$BUILD/entrybox-play" "$MARKS_LIB"; do
  [ -e "$tool" ] || { echo "bench/wholeprocess.sh: $tool is missing: build first" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "bench/wholeprocess.sh: needs Xvfb" >&2; exit 2; }

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT

# The value of field NAME=... in a line of entrybox_measure's output.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
# The mean of the numbers given.
mean() { printf '%s\n' "$@" | awk '{ sum += $1 } END { printf "%.2f", sum / NR }'; }
# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() { # WHAT ENTRYBOX PEER [UNIT]
  awk -v what="$1" -v a="$2" -v b="$3" -v unit="${4:-}" 'BEGIN {
    ratio = (b > 0) ? sprintf("%.2f", a / b) : "-"
    printf "  %-46s %10s %10s %7s  %s\n", what, a, b, ratio, unit }'
}
header() {
  echo
  echo "$1"
  printf "  %-46s %10s %10s %7s\n" "" "entrybox" "peer" "ratio"
}

# Starts a private Xvfb of WIDTHxHEIGHT and points DISPLAY at it. The server chooses a free
# display itself and writes its number once it takes connections (-displayfd).
start_xvfb() {
  stop_xvfb
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 200); do
    [ -s "$WORK/display" ] && break
    sleep 0.05
  done
  [ -s "$WORK/display" ] || { echo "bench/wholeprocess.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(tr -d '\n' <"$WORK/display")"
}
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

echo "entrybox whole-process figures: medians of $RUNS runs ($START_RUNS for the starts)," \
  "$(nproc) processors, $(uname -r)"
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /  processor: /' || true

# --- The session: entrybox-play against a program that only writes its one PNG -------------
cd "$BUILD"
walls=() rsss=() peer_walls=() peer_rsss=()
for _ in $(seq "$RUNS"); do
  out=$("$MEASURE" exit ./entrybox-play "$SOURCE/bench/session.play")
  [ "$(field exit "$out")" = 0 ] || { echo "entrybox-play failed: $out" >&2; exit 1; }
  walls+=("$(field wall_ms "$out")") rsss+=("$(field max_rss_kib "$out")")
  out=$("$MEASURE" exit "$BUILD/bench/entrybox_onepng" "$WORK/one.png")
  peer_walls+=("$(field wall_ms "$out")") peer_rsss+=("$(field max_rss_kib "$out")")
done
rm -f session.png
header "session: entrybox-play bench/session.play | entrybox_onepng (one PNG)"
row "whole run" "$(median "${walls[@]}")" "$(median "${peer_walls[@]}")" ms
row "peak memory" "$(median "${rsss[@]}")" "$(median "${peer_rsss[@]}")" KiB

# --- The runner's memory against the script's length ----------------------------------------
# Each round types a letter and takes it back, a key at each of the entry box's key polls; Enter
# and Escape end it, KEYS keys in all (100000 is the most a script may give).
script_of() { # KEYS FILE
  { echo "wait 0"
    for _ in $(seq $((($1 - 2) / 2))); do printf 'type a\nwait 400\nkey Backspace\nwait 400\n'; done
    printf 'key Enter\nwait 1000\nkey Esc\nwait 1000\n'; } >"$2"
}
header "scripts: entrybox-play peak memory | the 1000-key script's"
script_of 1000 "$WORK/keys1000.play"
base=$("$MEASURE" exit ./entrybox-play "$WORK/keys1000.play")
for keys in 1000 10000 100000; do
  script_of "$keys" "$WORK/keys.play"
  for trace in "" "--trace $WORK/keys.trace"; do
    # shellcheck disable=SC2086
    out=$("$MEASURE" exit ./entrybox-play $trace "$WORK/keys.play")
    [ "$(field exit "$out")" = 0 ] || { echo "entrybox-play failed on $keys keys: $out" >&2; exit 1; }
    row "$keys keys${trace:+, with --trace} ($(field wall_ms "$out") ms)" \
      "$(field max_rss_kib "$out")" "$(field max_rss_kib "$base")" KiB
  done
done

# --- Start to first frame ----------------------------------------------------------------------
start_xvfb 1024x768
for audio in "" dummy; do
  frames=() rsss=() peer_frames=() peer_rsss=()
  for _ in $(seq "$START_RUNS"); do
    out=$(SDL_AUDIODRIVER=$audio "$MEASURE" frame ./entrybox 2>/dev/null)
    frames+=("$(field first_frame_ms "$out")") rsss+=("$(field rss_kib "$out")")
    out=$("$MEASURE" frame "$BUILD/bench/entrybox_barewindow")
    peer_frames+=("$(field first_frame_ms "$out")") peer_rsss+=("$(field rss_kib "$out")")
  done
  header "start: entrybox | entrybox_barewindow, ${audio:-no} sound device${audio:+ (SDL_AUDIODRIVER=dummy)}"
  row "start to first frame" "$(median "${frames[@]}")" "$(median "${peer_frames[@]}")" ms
  row "memory at the first frame" "$(median "${rsss[@]}")" "$(median "${peer_rsss[@]}")" KiB
done

# --- The start taken apart ----------------------------------------------------------------------
# The same starts with bench/startmarks.cpp preloaded into both programs, which marks where each
# one's SDL calls begin and end. A run's phases, in milliseconds, are printed as one line, and
# the whole start last. The table gives their means, which add up to the whole start's mean as
# medians would not.
phases_of() { # MARKS_FILE MEASURE_OUTPUT
  awk -v start="$(field start_ns "$2")" -v total="$(field first_frame_ms "$2")" '
    $2 < start { next }  # marks of the measuring tool itself (the library is preloaded there too)
    $1 == "loaded" && !loaded { loaded = $2 }  # the first: processes it starts mark theirs later
    $1 == "init_start" && !window { begun = $2 }
    $1 == "init_end" && !window { init += $2 - begun }
    $1 == "window_start" { window = $2 }
    $1 == "window_end" { made = $2 }
    $1 == "frame_start" { frame = $2 }
    END {
      if (!frame) { print "bench/wholeprocess.sh: no first frame was marked" > "/dev/stderr"; exit 1 }
      ms = 1e-6
      printf "%.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", (loaded - start) * ms, init * ms,
        (window - loaded - init) * ms, (made - window) * ms, (frame - made) * ms,
        total - (frame - start) * ms, total
    }' "$1"
}

start_xvfb 1024x768
mine=() peer=()
for _ in $(seq "$START_RUNS"); do
  rm -f "$WORK/marks"
  out=$(ENTRYBOX_START_MARKS=$WORK/marks LD_PRELOAD=$MARKS_LIB SDL_AUDIODRIVER=dummy \
    "$MEASURE" frame ./entrybox 2>/dev/null)
  mine+=("$(phases_of "$WORK/marks" "$out")")
  rm -f "$WORK/marks"
  out=$(ENTRYBOX_START_MARKS=$WORK/marks LD_PRELOAD=$MARKS_LIB \
    "$MEASURE" frame "$BUILD/bench/entrybox_barewindow")
  peer+=("$(phases_of "$WORK/marks" "$out")")
done
header "start, phase by phase (SDL_AUDIODRIVER=dummy, means of $START_RUNS runs)"
column=1
for what in "loading the program and its libraries" "SDL_Init and SDL_InitSubSystem" \
  "the program's own work before its window" "SDL_CreateWindow" \
  "the window made to the first frame sent" "the first frame sent to seen" \
  "the whole start"; do
  # shellcheck disable=SC2046
  row "$what" "$(mean $(printf '%s\n' "${mine[@]}" | cut -d' ' -f$column))" \
    "$(mean $(printf '%s\n' "${peer[@]}" | cut -d' ' -f$column))" ms
  column=$((column + 1))
done

# --- Idle while the cursor blinks, at scales 1, 2 and 4 ---------------------------------------
# entrybox left alone in its entry box blinks its cursor every 100 ms; its peer blinks a
# rectangle as often. Both run in the same environment, without a sound device and with SDL's
# dummy one, in alternating runs; each row gives the median and, in brackets, the least and the
# most of the runs. A wake-up is a voluntary context switch of any of the process's threads.
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "(%s-%s)", v[1], v[NR] }'; }
for audio in "" dummy; do
  header "idle: entrybox blinking | entrybox_barewindow blinking, ${audio:-no} sound device${audio:+ (SDL_AUDIODRIVER=dummy)}, over ${IDLE_SECONDS} s"
  for screen in "1:1024x768" "2:1400x1100" "4:2600x2000"; do
    start_xvfb "${screen#*:}"
    cpus=() peer_cpus=() wakes=() peer_wakes=() mains=() peer_mains=()
    for _ in $(seq "$IDLE_RUNS"); do
      out=$(SDL_AUDIODRIVER=$audio "$MEASURE" frame --idle "$IDLE_SECONDS" ./entrybox 2>/dev/null)
      cpus+=("$(field idle_cpu_percent "$out")") wakes+=("$(field idle_wakeups_per_s "$out")")
      mains+=("$(field idle_main_wakeups_per_s "$out")")
      out=$(SDL_AUDIODRIVER=$audio "$MEASURE" frame --idle "$IDLE_SECONDS" \
        "$BUILD/bench/entrybox_barewindow" 2>/dev/null)
      peer_cpus+=("$(field idle_cpu_percent "$out")") peer_wakes+=("$(field idle_wakeups_per_s "$out")")
      peer_mains+=("$(field idle_main_wakeups_per_s "$out")")
    done
    row "scale ${screen%%:*}: share of a core" "$(median "${cpus[@]}")" "$(median "${peer_cpus[@]}")" \
      "% $(spread "${cpus[@]}") $(spread "${peer_cpus[@]}")"
    row "scale ${screen%%:*}: wake-ups, all threads" "$(median "${wakes[@]}")" \
      "$(median "${peer_wakes[@]}")" "a second $(spread "${wakes[@]}") $(spread "${peer_wakes[@]}")"
    row "scale ${screen%%:*}: wake-ups, main thread" "$(median "${mains[@]}")" \
      "$(median "${peer_mains[@]}")" "a second"
  done
done
