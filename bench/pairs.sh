#!/usr/bin/env bash
# bench/pairs.sh: runs entrybox_bench and prints each operation beside its peers with the
# ratio, from the medians of repeated runs. Run from the source tree after a build:
#
#   bench/pairs.sh [BUILD] [--quick] [--avx2]
#
# BUILD defaults to build. --quick runs every benchmark once, briefly (CI keeps it working that
# way); the figures in BENCHMARKS.md come from full runs (10 repetitions of at least 0.2 s, the
# repetitions of all benchmarks interleaved in random order, so that no figure depends on what
# ran before it). --avx2 runs as on a processor without AVX-512: GLIBC_TUNABLES turns it off
# for memcpy and memset and for entrybox's own paths alike (base/cpu.h).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=build
ARGS=(--benchmark_min_time=0.2 --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
  --benchmark_enable_random_interleaving=true)
for arg in "$@"; do
  case "$arg" in
    --quick) ARGS=(--benchmark_min_time=0.01 --benchmark_enable_random_interleaving=true) ;;
    --avx2) export GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL ;;
    -*) echo "usage: bench/pairs.sh [BUILD] [--quick] [--avx2]" >&2; exit 2 ;;
    *) BUILD=$arg ;;
  esac
done
BENCH=$BUILD/bench/entrybox_bench
[ -x "$BENCH" ] || { echo "bench/pairs.sh: $BENCH is missing: build first" >&2; exit 2; }

OUT=$(mktemp)
CONTEXT=$(mktemp)
trap 'rm -f "$OUT" "$CONTEXT"' EXIT
"$BENCH" "${ARGS[@]}" >"$OUT" 2>"$CONTEXT"
# The processor, and the widest vectors entrybox's paths (and memcpy's) take in this run.
echo "entrybox_bench ${ARGS[*]}: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo |
  sed 's/.*: //'), $(sed -n 's/^entrybox_vectors: //p' "$CONTEXT")${GLIBC_TUNABLES:+ ($GLIBC_TUNABLES)}"

# One line a pair: what, its benchmark, the peer's name and benchmark (the median's time).
awk '
  # "BM_Name_median  123 ns ..." with repetitions, "BM_Name  123 ns ..." without.
  /^BM_/ {
    name = $1; sub(/_median$/, "", name)
    if ($1 ~ /_(mean|stddev|cv)$/) next
    ns[name] = $2 * ($3 == "us" ? 1000 : $3 == "ms" ? 1000000 : 1)
  }
  function pair(what, ours, peer, peerName) {
    if (!(ours in ns) || !(peer in ns)) { printf "  %-44s missing\n", what; return }
    printf "  %-44s %11.0f ns  %-28s %11.0f ns  %6.2f\n", what, ns[ours], peerName, ns[peer], ns[ours] / ns[peer]
  }
  function frame(scale, f) {
    f = "BM_ScaleWholeFrame/scale:" scale
    pair("frame scaler, scale " scale, f "/plain:0", "BM_MemsetWholeFrame/scale:" scale, "memset of the output")
    pair("frame scaler, scale " scale, f "/plain:0", "BM_MemcpyWholeFrame/scale:" scale, "memcpy of the output")
    pair("frame scaler, scale " scale, f "/plain:0", "BM_VectorStoresWholeFrame/scale:" scale, "vector stores of it")
    pair("frame scaler, scale " scale, f "/plain:0", "BM_StreamWholeFrame/scale:" scale, "non-temporal stores of it")
    pair("frame scaler, plain path, scale " scale, f "/plain:1", "BM_MemsetWholeFrame/scale:" scale, "memset of the output")
    pair("frame scaler, plain path, scale " scale, f "/plain:1", "BM_WordStoresWholeFrame/scale:" scale, "64-bit stores of it")
  }
  END {
    printf "  %-44s %14s  %-28s %14s  %6s\n", "entrybox", "", "peer", "", "ratio"
    pair("solid Bar, whole screen", "BM_SolidFillScreen", "BM_MemsetScreen", "memset")
    pair("solid Bar, whole screen", "BM_SolidFillScreen", "BM_SdlFillRectScreen", "SDL_FillRect (8-bit)")
    pair("dotted Bar, whole screen", "BM_DottedFillScreen", "BM_MemcpyScreen", "memcpy")
    pair("dotted Bar, whole screen", "BM_DottedFillScreen", "BM_MemsetScreen", "memset")
    pair("solid Bar, entry field 379 x 24", "BM_FillEntryField", "BM_RowMemsetEntryField", "row memset")
    pair("dotted Bar, entry field 379 x 24", "BM_DottedFillEntryField", "BM_RowMemcpyEntryField", "row memcpy")
    pair("dotted Bar, entry field 379 x 24", "BM_DottedFillEntryField", "BM_RowMemsetEntryField", "row memset")
    pair("solid Bar, cursor cell 9 x 24", "BM_FillCursorCell", "BM_RowMemsetCursorCell", "row memset")
    pair("GetImage 391 x 61", "BM_GetImageEntryBox", "BM_RowMemcpyFromScreen", "row memcpy")
    pair("GetImage 391 x 61", "BM_GetImageEntryBox", "BM_SdlBlitFromScreen", "SDL_BlitSurface")
    pair("PutImage 391 x 61", "BM_PutImageEntryBox", "BM_RowMemcpyToScreen", "row memcpy")
    pair("PutImage 391 x 61", "BM_PutImageEntryBox", "BM_SdlBlitToScreen", "SDL_BlitSurface")
    pair("8 x 8 text, 56 characters", "BM_BitmapTextLine", "BM_SdlGlyphBlitBitmapLine", "SDL glyph blits")
    pair("8 x 8 text, 56 characters", "BM_BitmapTextLine", "BM_MemcpyBitmapLineBox", "memcpy of its box")
    pair("small font size 6, 56 characters", "BM_StrokeTextLine", "BM_SdlGlyphBlitStrokeLine", "SDL glyph blits")
    for (scale = 1; scale <= 4; ++scale) frame(scale)
    pair("cursor blink frame, scale 1", "BM_CursorBlinkFrame/1", "BM_TakeChangesUnchanged", "an unchanged frame")
  }' "$OUT"
