// Bit planes from a bitmap and back. The visible part of a rectangle is found once, and with it
// the span of each row whose groups of eight pixels lie wholly on the surface's row: that span
// goes through one kernel for all rows, in chunks as wide as the processor has (a 64-bit word's
// one group, AVX2's four or AVX-512's eight), the last chunk of a row ending where the span
// ends (it may go over groups done already), the columns an edge or the clip cuts off under a
// mask. A group that hangs over the surface's own edge goes pixel by pixel.
#include "platform/planes.h"

#include <algorithm>
#include <cstring>

#include "base/cpu.h"
#include "platform/pixelbits.h"

namespace {

//--- The span ---------------------------------------------------------------------------------

// The groups of a row that a kernel takes, the same in every row: Groups of them from image
// column 8 * First on, all on the surface's row, of whose columns only [Keep1, Keep2) (counted
// from the span's first pixel) are taken: saved as they are (the others as 0), or drawn.
struct Span {
  int first = 0, groups = 0;
  int keep1 = 0, keep2 = 0;
};

// The span of an image at X on a surface row of LineWidth pixels whose columns [From, To) are
// visible (From < To); Groups 0 when no group lies wholly on the row.
Span SpanOf(int x, int lineWidth, int from, int to) {
  // Group g lies on the row when x + 8g >= 0 and x + 8g + 8 <= LineWidth.
  const int onFirst = x >= 0 ? 0 : (-x + 7) / 8, onEnd = (lineWidth - x) / 8;
  Span span;
  span.first = std::max(from / 8, onFirst);
  span.groups = std::min((to - 1) / 8 + 1, onEnd) - span.first;
  if (span.groups <= 0) return {};
  span.keep1 = std::max(from - 8 * span.first, 0);
  span.keep2 = std::min(to - 8 * span.first, 8 * span.groups);
  return span;
}

// The kernels' arguments: Pixels is the span's first pixel in its first row (Pitch bytes a
// row), Planes its first group's byte of plane 0 in that row (PlaneRow bytes a row, Stride a
// plane); Rows rows.
struct Rows {
  long pitch, planeRow;
  int stride, rows;
};

//--- Eight pixels in a 64-bit word ------------------------------------------------------------

// Eight saved pixels of plane bytes Planes[p * Stride] as one word of colour numbers.
uint64_t Expand(const uint8_t* planes, int stride) {
  return kBitsToBytes[planes[0]] | kBitsToBytes[planes[stride]] << 1 |
         kBitsToBytes[planes[2 * stride]] << 2 | kBitsToBytes[planes[3 * stride]] << 3;
}

// A word of eight colour numbers into its four plane bytes, Planes[p * Stride].
void Gather(uint64_t word, uint8_t* planes, int stride) {
  planes[0] = BytesToBits(word);
  planes[stride] = BytesToBits(word >> 1);
  planes[2 * stride] = BytesToBits(word >> 2);
  planes[3 * stride] = BytesToBits(word >> 3);
}

// The bytes [From, To) of a word as 0xFF, the others 0; From and To any numbers.
uint64_t WordMask(int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, 8);
  if (from >= to) return 0;
  return (~uint64_t{0} >> 8 * (8 - (to - from))) << 8 * from;
}

// A group a round; the first and last may be cut.
void SaveWords(const uint8_t* pixels, uint8_t* planes, const Rows& r, const Span& span) {
  const long pitch = r.pitch, planeRow = r.planeRow;
  const int stride = r.stride, last = span.groups - 1;
  const uint64_t first = WordMask(span.keep1, span.keep2),
                 end = WordMask(span.keep1 - 8 * last, span.keep2 - 8 * last);
  for (int row = 0; row < r.rows; ++row, pixels += pitch, planes += planeRow) {
    Gather(LoadPixels(pixels) & first, planes, stride);
    for (int g = 1; g < last; ++g) Gather(LoadPixels(pixels + 8 * g), planes + g, stride);
    if (last > 0) Gather(LoadPixels(pixels + 8 * last) & end, planes + last, stride);
  }
}

void DrawWords(uint8_t* pixels, const uint8_t* planes, const Rows& r, const Span& span) {
  const long pitch = r.pitch, planeRow = r.planeRow;
  const int stride = r.stride, last = span.groups - 1;
  const uint64_t first = WordMask(span.keep1, span.keep2),
                 end = WordMask(span.keep1 - 8 * last, span.keep2 - 8 * last);
  const auto merge = [](uint8_t* at, uint64_t word, uint64_t mask) {
    StorePixels(at, (LoadPixels(at) & ~mask) | (word & mask));
  };
  for (int row = 0; row < r.rows; ++row, pixels += pitch, planes += planeRow) {
    merge(pixels, Expand(planes, stride), first);
    for (int g = 1; g < last; ++g) StorePixels(pixels + 8 * g, Expand(planes + g, stride));
    if (last > 0) merge(pixels + 8 * last, Expand(planes + last, stride), end);
  }
}

//--- Thirty-two pixels in an AVX2 register ----------------------------------------------------

#ifdef ENTRYBOX_X86_VECTORS

// Four bytes anywhere as a number, byte 0 lowest, and back.
uint32_t LoadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
void StoreU32(uint8_t* at, uint32_t value) {
  std::memcpy(at, &value, sizeof value);
}

// 0xFF in the bytes [From, To) of a register, 0 elsewhere; From and To any numbers.
ENTRYBOX_TARGET_AVX2 inline __m256i BytesBetween(int from, int to) {
  const __m256i index =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  from = std::clamp(from, 0, 32);
  to = std::clamp(to, 0, 32);
  return _mm256_and_si256(_mm256_cmpgt_epi8(index, _mm256_set1_epi8(static_cast<char>(from - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(to)), index));
}

// Turns each group's eight bytes around, so that its leftmost pixel is its last byte.
ENTRYBOX_TARGET_AVX2 inline __m256i ReverseGroups(__m256i v) {
  return _mm256_shuffle_epi8(
      v, _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                          0, 15, 14, 13, 12, 11, 10, 9, 8));
}

// Four groups' plane bytes into Planes[p * Stride]: a shift brings bit p of every pixel to the
// top of its byte, where movemask takes the 32 of them.
ENTRYBOX_TARGET_AVX2 inline void GatherAvx2(__m256i pixels, uint8_t* planes, int stride) {
  const __m256i v = ReverseGroups(pixels);
  StoreU32(planes, static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 7))));
  StoreU32(planes + stride, static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 6))));
  StoreU32(planes + 2 * stride,
           static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 5))));
  StoreU32(planes + 3 * stride,
           static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 4))));
}

ENTRYBOX_TARGET_AVX2 inline __m256i LoadAvx2(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
ENTRYBOX_TARGET_AVX2 inline void StoreAvx2(uint8_t* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

// Four groups a round (at least four in the span); the first and last chunks keep only the
// span's kept columns, the others saved as 0.
ENTRYBOX_TARGET_AVX2 void SaveAvx2(const uint8_t* pixels, uint8_t* planes, const Rows& r,
                                   const Span& span) {
  const long pitch = r.pitch, planeRow = r.planeRow;
  const int stride = r.stride, last = span.groups - 4;
  const __m256i first = BytesBetween(span.keep1, span.keep2),
                end = BytesBetween(span.keep1 - 8 * last, span.keep2 - 8 * last);
  for (int row = 0; row < r.rows; ++row, pixels += pitch, planes += planeRow) {
    GatherAvx2(_mm256_and_si256(LoadAvx2(pixels), first), planes, stride);
    for (int g = 4; g < last; g += 4) GatherAvx2(LoadAvx2(pixels + 8 * g), planes + g, stride);
    if (last > 0)
      GatherAvx2(_mm256_and_si256(LoadAvx2(pixels + 8 * last), end), planes + last, stride);
  }
}

// Plane P's share of four groups' colours (1 << P or 0 a pixel) from its four bytes: a shuffle
// gives every pixel its group's byte and a mask of the pixel's own bit leaves that bit or 0;
// psign turns it into the weight (the weight where the byte is not 0, its negative where the
// byte is negative, which pixel 0's bit makes it, so its weight is negative to begin with).
template <int p>
ENTRYBOX_TARGET_AVX2 inline __m256i PlaneColoursAvx2(const uint8_t* bytes) {
  const __m256i groupOf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);  // pixel i: bit 7 - i
  constexpr uint64_t kWeight = kEachByte << p, kFirstNegative = (0x100 - (1 << p)) - (1 << p);
  const __m256i weight = _mm256_set1_epi64x(static_cast<long long>(kWeight + kFirstNegative));
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(LoadU32(bytes))), groupOf);
  return _mm256_sign_epi8(weight, _mm256_and_si256(spread, bit));
}

// Four groups' colours from their plane bytes Planes[p * Stride].
ENTRYBOX_TARGET_AVX2 inline __m256i ColoursAvx2(const uint8_t* planes, int stride) {
  return _mm256_or_si256(
      _mm256_or_si256(PlaneColoursAvx2<0>(planes), PlaneColoursAvx2<1>(planes + stride)),
      _mm256_or_si256(PlaneColoursAvx2<2>(planes + 2 * stride),
                      PlaneColoursAvx2<3>(planes + 3 * stride)));
}

// Four groups a round (at least four in the span); the first and last chunks are merged into
// what was there before the row was drawn, under masks of the span's kept columns.
ENTRYBOX_TARGET_AVX2 void DrawAvx2(uint8_t* pixels, const uint8_t* planes, const Rows& r,
                                   const Span& span) {
  const long pitch = r.pitch, planeRow = r.planeRow;
  const int stride = r.stride, last = span.groups - 4;
  const __m256i first = BytesBetween(span.keep1, span.keep2),
                end = BytesBetween(span.keep1 - 8 * last, span.keep2 - 8 * last);
  for (int row = 0; row < r.rows; ++row, pixels += pitch, planes += planeRow) {
    // Read before anything of the row is stored: a load from bytes a store has just written
    // in part waits for that store.
    const __m256i thereFirst = LoadAvx2(pixels), thereEnd = LoadAvx2(pixels + 8 * last);
    StoreAvx2(pixels, _mm256_blendv_epi8(thereFirst, ColoursAvx2(planes, stride), first));
    for (int g = 4; g < last; g += 4) StoreAvx2(pixels + 8 * g, ColoursAvx2(planes + g, stride));
    if (last > 0) {
      StoreAvx2(pixels + 8 * last,
                _mm256_blendv_epi8(thereEnd, ColoursAvx2(planes + last, stride), end));
    }
  }
}

//--- Sixty-four pixels in an AVX-512 register -------------------------------------------------

// The bytes [From, To) of a 64-byte chunk as a mask; From and To any numbers.
inline __mmask64 ChunkMask(int from, int to) {
  from = std::clamp(from, 0, 64);
  to = std::clamp(to, 0, 64);
  if (from >= to) return 0;
  return (~uint64_t{0} >> (64 - (to - from))) << from;
}

// ReverseGroups for 64 bytes: in each 16-byte lane, bytes 7 to 0, then 15 to 8.
ENTRYBOX_TARGET_AVX512 inline __m512i ReverseGroups512(__m512i v) {
  const long long low = 0x0001020304050607, high = 0x08090A0B0C0D0E0F;
  return _mm512_shuffle_epi8(v, _mm512_set_epi64(high, low, high, low, high, low, high, low));
}

// Plane P's eight bytes of eight groups whose bytes are turned around: one test takes bit P of
// all 64 pixels as a mask.
template <int p>
ENTRYBOX_TARGET_AVX512 inline uint64_t PlaneBitsAvx512(__m512i reversed) {
  return _cvtmask64_u64(_mm512_test_epi8_mask(reversed, _mm512_set1_epi8(1 << p)));
}

// Eight groups' plane bytes into Planes[p * Stride].
ENTRYBOX_TARGET_AVX512 inline void GatherAvx512(__m512i pixels, uint8_t* planes, int stride) {
  const __m512i v = ReverseGroups512(pixels);
  StorePixels(planes, PlaneBitsAvx512<0>(v));
  StorePixels(planes + stride, PlaneBitsAvx512<1>(v));
  StorePixels(planes + 2 * stride, PlaneBitsAvx512<2>(v));
  StorePixels(planes + 3 * stride, PlaneBitsAvx512<3>(v));
}

// Eight groups a round (at least eight in the span); the first and last chunks load only the
// span's kept columns, the others saved as 0.
ENTRYBOX_TARGET_AVX512 void SaveAvx512(const uint8_t* pixels, uint8_t* planes, const Rows& r,
                                       const Span& span) {
  const long pitch = r.pitch, planeRow = r.planeRow;
  const int stride = r.stride, last = span.groups - 8;
  const __mmask64 first = ChunkMask(span.keep1, span.keep2),
                  end = ChunkMask(span.keep1 - 8 * last, span.keep2 - 8 * last);
  for (int row = 0; row < r.rows; ++row, pixels += pitch, planes += planeRow) {
    GatherAvx512(_mm512_maskz_loadu_epi8(first, pixels), planes, stride);
    for (int g = 8; g < last; g += 8)
      GatherAvx512(_mm512_loadu_si512(pixels + 8 * g), planes + g, stride);
    if (last > 0)
      GatherAvx512(_mm512_maskz_loadu_epi8(end, pixels + 8 * last), planes + last, stride);
  }
}

// Eight groups' colours from their plane bytes Planes[p * Stride], each plane's eight bytes a
// mask of the pixels that have its bit, which adds its weight to theirs.
ENTRYBOX_TARGET_AVX512 inline __m512i ColoursAvx512(const uint8_t* planes, int stride) {
  __m512i colours = _mm512_maskz_mov_epi8(_cvtu64_mask64(LoadPixels(planes)), _mm512_set1_epi8(1));
  colours = _mm512_mask_add_epi8(colours, _cvtu64_mask64(LoadPixels(planes + stride)), colours,
                                 _mm512_set1_epi8(2));
  colours = _mm512_mask_add_epi8(colours, _cvtu64_mask64(LoadPixels(planes + 2 * stride)), colours,
                                 _mm512_set1_epi8(4));
  colours = _mm512_mask_add_epi8(colours, _cvtu64_mask64(LoadPixels(planes + 3 * stride)), colours,
                                 _mm512_set1_epi8(8));
  return ReverseGroups512(colours);
}

// Eight groups a round (at least eight in the span); the first and last chunks store only the
// span's kept columns.
ENTRYBOX_TARGET_AVX512 void DrawAvx512(uint8_t* pixels, const uint8_t* planes, const Rows& r,
                                       const Span& span) {
  const long pitch = r.pitch, planeRow = r.planeRow;
  const int stride = r.stride, last = span.groups - 8;
  const __mmask64 first = ChunkMask(span.keep1, span.keep2),
                  end = ChunkMask(span.keep1 - 8 * last, span.keep2 - 8 * last);
  for (int row = 0; row < r.rows; ++row, pixels += pitch, planes += planeRow) {
    _mm512_mask_storeu_epi8(pixels, first, ColoursAvx512(planes, stride));
    for (int g = 8; g < last; g += 8)
      _mm512_storeu_si512(pixels + 8 * g, ColoursAvx512(planes + g, stride));
    if (last > 0)
      _mm512_mask_storeu_epi8(pixels + 8 * last, end, ColoursAvx512(planes + last, stride));
  }
}

#endif

using SaveKernel = void (*)(const uint8_t*, uint8_t*, const Rows&, const Span&);
using DrawKernel = void (*)(uint8_t*, const uint8_t*, const Rows&, const Span&);

// The widest kernels that may run here whose chunk the span holds.
SaveKernel SaveKernelFor([[maybe_unused]] const Span& span) {
#ifdef ENTRYBOX_X86_VECTORS
  const Vectors widest = UsableVectors();
  if (widest >= Vectors::kAvx512 && span.groups >= 8) return SaveAvx512;
  if (widest >= Vectors::kAvx2 && span.groups >= 4) return SaveAvx2;
#endif
  return SaveWords;
}

DrawKernel DrawKernelFor([[maybe_unused]] const Span& span) {
#ifdef ENTRYBOX_X86_VECTORS
  const Vectors widest = UsableVectors();
  if (widest >= Vectors::kAvx512 && span.groups >= 8) return DrawAvx512;
  if (widest >= Vectors::kAvx2 && span.groups >= 4) return DrawAvx2;
#endif
  return DrawWords;
}

// Calls Each(group) for the groups [First, End) outside Span: those that hang over the edge.
template <typename Fn>
void OutsideSpan(int first, int end, const Span& span, Fn each) {
  for (int g = first; g < end; ++g) {
    if (span.groups > 0 && g == span.first) {
      g += span.groups - 1;
      continue;
    }
    each(g);
  }
}

}  // namespace

void SaveBitPlanes(const Surface& surface, int x, int y, int width, int height, uint8_t* planes) {
  const long stride = PlaneBytes(width), planeRow = 4 * stride;
  // The image's columns [first, last) and rows [top, bottom) lie on the surface.
  const int first = std::max(0, -x), last = std::min(width, surface.width - x);
  const int top = std::max(0, -y), bottom = std::min(height, surface.height - y);
  if (first >= last || top >= bottom) {
    std::fill(planes, planes + planeRow * height, 0);
    return;
  }
  std::fill(planes, planes + planeRow * top, 0);
  std::fill(planes + planeRow * bottom, planes + planeRow * height, 0);
  const Span span = SpanOf(x, surface.width, first, last);
  const uint8_t* line = surface.pixels + static_cast<long>(y + top) * surface.pitch;
  if (span.groups > 0) {
    SaveKernelFor(span)(line + x + 8 * span.first, planes + planeRow * top + span.first,
                        {surface.pitch, planeRow, static_cast<int>(stride), bottom - top}, span);
  }
  // The groups with a pixel on the surface; those before and after them are 0, and those outside
  // the span hang over the surface's edge.
  const int group1 = first / 8, group2 = (last - 1) / 8 + 1;
  if (group1 == 0 && group2 == stride && span.first == 0 && span.groups == stride) return;
  for (int r = top; r < bottom; ++r, line += surface.pitch) {
    uint8_t* row = planes + planeRow * r;
    for (int p = 0; p < 4; ++p) {
      std::fill(row + p * stride, row + p * stride + group1, 0);
      std::fill(row + p * stride + group2, row + (p + 1) * stride, 0);
    }
    OutsideSpan(group1, group2, span, [&](int g) {
      uint64_t word = 0;  // the pixels off the surface are 0
      for (int c = std::max(8 * g, first); c < std::min(8 * g + 8, last); ++c) {
        word |= uint64_t{line[x + c]} << 8 * (c - 8 * g);
      }
      Gather(word, row + g, static_cast<int>(stride));
    });
  }
}

void DrawBitPlanes(const Surface& surface, const ClipRect& clip, int x, int y, int width,
                   int height, const uint8_t* planes) {
  const ClipRect c = ClipToSurface(surface, clip);
  const int first = std::max(0, c.x1 - x), last = std::min(width, c.x2 + 1 - x);
  const int top = std::max(0, c.y1 - y), bottom = std::min(height, c.y2 + 1 - y);
  if (first >= last || top >= bottom) return;
  const long stride = PlaneBytes(width), planeRow = 4 * stride;
  const Span span = SpanOf(x, surface.width, first, last);
  uint8_t* line = surface.pixels + static_cast<long>(y + top) * surface.pitch;
  if (span.groups > 0) {
    DrawKernelFor(span)(line + x + 8 * span.first, planes + planeRow * top + span.first,
                        {surface.pitch, planeRow, static_cast<int>(stride), bottom - top}, span);
  }
  const int group1 = first / 8, group2 = (last - 1) / 8 + 1;
  if (group1 == span.first && group2 == span.first + span.groups) return;
  for (int r = top; r < bottom; ++r, line += surface.pitch) {
    const uint8_t* row = planes + planeRow * r;
    OutsideSpan(group1, group2, span, [&](int g) {
      const uint64_t word = Expand(row + g, static_cast<int>(stride));
      for (int c = std::max(8 * g, first); c < std::min(8 * g + 8, last); ++c) {
        line[x + c] = static_cast<uint8_t>(word >> 8 * (c - 8 * g));
      }
    });
  }
}
