#!/bin/bash
# tests/windows/samerun.sh: the Windows runner under wine against the native one, for a script:
# each plays it with --trace, --final, --movie and its snaps, in a folder of its own, and every
# file written, standard output and error, and the exit status must be the same bytes. The
# Windows runner then plays it again in the same folder, which must replace every output with
# the same bytes again (Windows's rename replaces nothing), and once more from another folder
# without --dir, which must find the data files beside itself (no /proc/self/exe there), take
# the script from standard input and write the trace to standard output, both as bytes.
# Usage: samerun.sh NATIVE_RUNNER WINE_SH WINEPREFIX WINDOWS_RUNNER SCRIPT
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: samerun.sh NATIVE_RUNNER WINE_SH WINEPREFIX WINDOWS_RUNNER SCRIPT" >&2; exit 2; }
native=$1 wine=$2 prefix=$3 windows=$4 script=$5
for program in "$native" "$wine" "$windows"; do
  [ -x "$program" ] || { echo "samerun: $program: no such program" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/entrybox-samerun-XXXXXX")
trap 'rm -rf "$work"' EXIT
outputs=(--trace trace.txt --final final.png --movie run.gif)

# Plays with Runner (a command) in Folder; what it wrote to the standard streams and its exit
# status beside its outputs.
play() {
  local folder=$1
  shift
  mkdir -p "$folder"
  (cd "$folder" && { "$@" >stdout.txt 2>stderr.txt; echo $? >status.txt; } || true)
}

play "$work/native" "$native" "${outputs[@]}" "$script"
play "$work/windows" "$wine" "$prefix" "$windows" "${outputs[@]}" "$script"
# Every output is replaced, not added to: the folder is the same before and after.
play "$work/windows" "$wine" "$prefix" "$windows" "${outputs[@]}" "$script"
# From another folder, the script through standard input and the trace to standard output.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && { "$wine" "$prefix" "$windows" --trace - --final final.png \
  --movie run.gif - <"$script" >trace.txt 2>stderr.txt; echo $? >status.txt; } || true)

status=0
if ! diff -r "$work/native" "$work/windows" >"$work/diff.txt"; then
  echo "samerun: $script: the Windows runner differs from the native one:" >&2
  cat "$work/diff.txt" >&2
  status=1
fi
for file in trace.txt final.png run.gif status.txt; do
  if ! cmp "$work/native/$file" "$work/elsewhere/$file" >&2; then
    echo "samerun: $script: $file differs, played from standard input in another folder" >&2
    status=1
  fi
done
leftovers=$(find "$work/windows" "$work/elsewhere" -name '.entrybox-*')
if [ -n "$leftovers" ]; then
  echo "samerun: $script: temporary files left: $leftovers" >&2
  status=1
fi
[ $status -ne 0 ] || echo "samerun: $script: the same on Windows (exit $(cat "$work/native/status.txt"))"
exit $status
