#!/usr/bin/env bash
# bench/png.sh: the PNG files entrybox writes, each beside optipng -o2's file of the same
# picture (sizes) and the writer's time beside libspng at 8 bits a pixel (entrybox's writer
# before, and what a plain libspng program writes), in one run; with them zlib's smallest single
# pass (level 9 on the same rows) and optipng's own time, which tell what a smaller snap costs. The pictures: the snaps and the
# final screen of demo/hello.play through entrybox-play, the icon's screen and the icons of the
# build (dist/icons/), and the golden pictures (tests/golden/). Run from the source tree after a
# build, with Debian's optipng and pngcheck installed (tools/dev test installs them):
#
#   bench/png.sh [BUILD] [--quick]
#
# BUILD defaults to build. --quick times every encoding once, briefly (CI keeps the script
# working that way); the figures in BENCHMARKS.md come from full runs (10 repetitions of at
# least 0.2 s, interleaved).
set -euo pipefail

cd "$(dirname "$0")/.."
SOURCE=$PWD
BUILD=build
ARGS=(--benchmark_min_time=0.2 --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true)
for arg in "$@"; do
  case "$arg" in
    --quick) ARGS=(--benchmark_min_time=0.01) ;;
    -*) echo "usage: bench/png.sh [BUILD] [--quick]" >&2; exit 2 ;;
    *) BUILD=$arg ;;
  esac
done
BUILD=$(cd "$BUILD" && pwd)
BENCH=$BUILD/bench/entrybox_png_bench
ICONS=$BUILD/dist/icons
for tool in "$BENCH" "$BUILD/entrybox-play" "$ICONS/icon-screen.png"; do
  [ -e "$tool" ] || { echo "bench/png.sh: $tool is missing: build first" >&2; exit 2; }
done
for tool in optipng pngcheck; do
  command -v "$tool" >/dev/null || { echo "bench/png.sh: needs $tool (apt-get install $tool)" >&2; exit 2; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/run" "$WORK/pictures" "$WORK/optipng"

# Every picture under a name of its own: snap-* (written by the quick pass), icon-* and
# golden-* (by the smallest).
(cd "$WORK/run" && "$BUILD/entrybox-play" --dir "$BUILD" --final final.png "$SOURCE/demo/hello.play" >/dev/null)
for snap in "$WORK"/run/screens/*.png "$WORK/run/final.png" "$ICONS/icon-screen.png"; do
  cp "$snap" "$WORK/pictures/snap-$(basename "$snap")"
done
for icon in "$ICONS"/*x*/entrybox.png; do
  size=$(basename "$(dirname "$icon")")
  cp "$icon" "$WORK/pictures/icon-${size%%x*}.png"
done
for golden in "$SOURCE"/tests/golden/*.png; do
  cp "$golden" "$WORK/pictures/golden-$(basename "$golden")"
done
PICTURES=("$WORK"/pictures/*.png)

# Whatever a reader apart from libspng finds wrong fails the run.
pngcheck -q "${PICTURES[@]}" >"$WORK/pngcheck" || { cat "$WORK/pngcheck" >&2; exit 1; }

# optipng -o2 of each, its own best whatever the file it starts from (-force), and the time
# the whole program takes for it.
for picture in "${PICTURES[@]}"; do
  start=$(date +%s%N)
  optipng -quiet -o2 -force -out "$WORK/optipng/$(basename "$picture")" "$picture"
  echo "$(basename "$picture") $((($(date +%s%N) - start) / 1000))" >>"$WORK/optipng-times"
done

"$BENCH" "${ARGS[@]}" --benchmark_out="$WORK/times.csv" --benchmark_out_format=csv \
  "${PICTURES[@]}" >/dev/null 2>&1
echo "entrybox_png_bench ${ARGS[*]}: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo "pngcheck: ${#PICTURES[@]} files, no errors"

sizes() {
  for picture in "${PICTURES[@]}"; do
    name=$(basename "$picture")
    echo "$name $(stat -c %s "$picture") $(stat -c %s "$WORK/optipng/$name")" \
      "$(sed -n "s/^$name //p" "$WORK/optipng-times")"
  done
}
# The CSV's rows: "NAME[_median]",iterations,real_time,cpu_time,unit,...,bytes (the last column).
awk -F, -v sizes="$(sizes)" '
  BEGIN {
    n = split(sizes, lines, "\n")
    for (i = 1; i <= n; ++i) {
      split(lines[i], f, " ")
      order[i] = f[1]; written[f[1]] = f[2]; optipng[f[1]] = f[3]; optipngUs[f[1]] = f[4]
    }
  }
  /^"BM_/ {
    name = $1; gsub(/"/, "", name)
    if (name ~ /_(mean|stddev|cv)$/) next
    sub(/_median$/, "", name)
    split(name, part, "/")
    us[part[1], part[2]] = $4 * ($5 == "ms" ? 1000 : $5 == "ns" ? 0.001 : 1)
    bytes[part[1], part[2]] = $NF
  }
  END {
    print ""
    print "sizes in bytes: the file entrybox writes (snaps: the quick pass; icons, golden pictures:"
    print "the smallest) | optipng -o2 of the same picture; then the quick pass, zlib -9 in one pass"
    print "and the 8-bit file entrybox wrote before"
    printf "  %-26s %9s %9s %7s   %7s %7s %7s\n", "", "entrybox", "optipng", "ratio", "quick", "zlib-9", "8-bit"
    for (i = 1; i <= n; ++i) {
      p = order[i]
      printf "  %-26s %9d %9d %7.3f   %7d %7d %7d\n", p, written[p], optipng[p], written[p] / optipng[p],
        bytes["BM_PngQuick", p], bytes["BM_PngZlibNine", p], bytes["BM_PngEightBit", p]
    }
    print ""
    print "time to write the PNG in memory, us: the quick pass | libspng at 8 bits a pixel"
    print "(as before); then zlib -9 in one pass, the smallest pass and optipng -o2 (the whole"
    print "program, once)"
    printf "  %-26s %9s %9s %7s   %9s %9s %9s\n", "", "quick", "8-bit", "ratio", "zlib-9", "smallest", "optipng"
    for (i = 1; i <= n; ++i) {
      p = order[i]
      q = us["BM_PngQuick", p]; e = us["BM_PngEightBit", p]
      printf "  %-26s %9.1f %9.1f %7.2f   %9.1f %9.1f %9d\n", p, q, e, q / e,
        us["BM_PngZlibNine", p], us["BM_PngSmallest", p], optipngUs[p]
    }
  }' "$WORK/times.csv"
