// The window's picture on plain buffers. Where the processor has AVX2 or AVX-512, eight or
// sixteen colour numbers a round become output pixels in a register (a permute from the 16
// colours), spread to the width of their blocks by more permutes, one output row at a time;
// elsewhere two pixels go a 64-bit store into a block's first row, which its other rows copy.
#include "hosts/kit/screen/framescaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/cpu.h"

FramePlacement PlaceFrame(int outWidth, int outHeight, int width, int height) {
  const int scale = std::max(1, std::min(outWidth / width, outHeight / height));
  return {scale, (outWidth - width * scale) / 2, (outHeight - height * scale) / 2};
}

FrameBox TakeChanges(const ScreenView& video, std::vector<uint8_t>& shown, bool everything,
                     ScreenRows rows) {
  const int width = video.width, height = video.height;
  shown.resize(static_cast<size_t>(width) * height);
  int left = width, right = -1, top = height, bottom = -1;
  if (everything) rows = {0, height - 1};
  for (int y = std::max(rows.top, 0); y <= std::min(rows.bottom, height - 1); ++y) {
    const uint8_t* from = video.pixels + y * video.pitch;
    uint8_t* to = &shown[static_cast<size_t>(y) * width];
    int first = 0, last = width - 1;
    if (!everything) {
      if (std::memcmp(from, to, static_cast<size_t>(width)) == 0) continue;
      while (from[first] == to[first]) ++first;
      while (from[last] == to[last]) --last;
    }
    std::memcpy(to + first, from + first, static_cast<size_t>(last - first + 1));
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

// Rows of the screen into the output: Rows rows of Count colour numbers from From on (Pitch
// bytes a row), each a Scale x Scale block of output pixels from Out on (OutPitch pixels a row).
struct Rows {
  const uint8_t* from;
  long pitch;
  int rows, count;
  uint32_t* out;
  long outPitch;
  int scale;
};

void Store64(uint32_t* at, uint64_t two) {
  std::memcpy(at, &two, sizeof two);
}

// Calls Fn.template operator()<kScale>() with the scale as a constant where it is 1 to 4,
// so that the loops over a block's rows and columns unroll; with 0 for any other.
template <typename Fn>
void WithScale(int scale, Fn fn) {
  switch (scale) {
    case 1:
      return fn.template operator()<1>();
    case 2:
      return fn.template operator()<2>();
    case 3:
      return fn.template operator()<3>();
    case 4:
      return fn.template operator()<4>();
    default:
      return fn.template operator()<0>();
  }
}

// Two output pixels a 64-bit store. At scale 1 the colours of every pair of colour numbers come
// from a table, eight numbers read at once; at larger scales a pixel's colour is twice in a
// word, stored as often as the block is wide into the block's first row, which the block's
// other rows copy.
template <int kScale>
void ScalePlain(const Rows& r, const std::array<uint32_t, 16>& colours) {
  const int s = kScale != 0 ? kScale : r.scale, count = r.count;
  const uint8_t* from = r.from;
  uint32_t* row = r.out;
  if constexpr (kScale == 1) {
    uint64_t pairs[256];
    for (int i = 0; i < 256; ++i) {
      pairs[i] = colours[i & 15] | static_cast<uint64_t>(colours[i >> 4]) << 32;
    }
    for (int y = 0; y < r.rows; ++y, from += r.pitch, row += r.outPitch) {
      int x = 0;
      for (; x + 8 <= count; x += 8) {
        uint64_t numbers;
        std::memcpy(&numbers, from + x, sizeof numbers);
        numbers &= 0x0F0F0F0F0F0F0F0Fu;
        numbers |= numbers >> 4;  // bytes 0, 2, 4 and 6: two numbers each, the first low
        Store64(row + x, pairs[numbers & 0xFF]);
        Store64(row + x + 2, pairs[numbers >> 16 & 0xFF]);
        Store64(row + x + 4, pairs[numbers >> 32 & 0xFF]);
        Store64(row + x + 6, pairs[numbers >> 48 & 0xFF]);
      }
      for (; x < count; ++x) row[x] = colours[from[x] & 15];
    }
    return;
  }
  uint64_t doubled[16];
  for (int i = 0; i < 16; ++i) doubled[i] = colours[i] | static_cast<uint64_t>(colours[i]) << 32;
  for (int y = 0; y < r.rows; ++y, from += r.pitch, row += s * r.outPitch) {
    for (int x = 0; x < count; ++x) {
      const uint64_t two = doubled[from[x] & 15];
      uint32_t* at = row + x * s;
      int i = 0;
      for (; i + 2 <= s; i += 2) Store64(at + i, two);
      if (i < s) at[i] = static_cast<uint32_t>(two);
    }
    for (int copy = 1; copy < s; ++copy) {
      std::memcpy(row + copy * r.outPitch, row, static_cast<size_t>(count) * s * 4);
    }
  }
}

#ifdef ENTRYBOX_X86_VECTORS

// The widest scale the vector paths take; larger ones go the plain way.
constexpr int kMaxWideScale = 8;

// Eight colour numbers at From as eight output pixels: the 16 colours sit in two registers of
// eight, and each number picks from both (vpermd), its bit 3 choosing which.
ENTRYBOX_TARGET_AVX2 inline __m256i EightPixels(const uint8_t* from, __m256i low, __m256i high) {
  const __m256i numbers =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
  const __m256 fromLow = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, numbers));
  const __m256 fromHigh = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, numbers));
  const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(numbers, 28));  // in the sign
  return _mm256_castps_si256(_mm256_blendv_ps(fromLow, fromHigh, bit3));
}

// The 16 colours as four tables of one byte each (byte k of every colour), in both halves of a
// register, for ThirtyTwoPixels.
struct ColourBytes {
  __m256i byte[4];
};
ENTRYBOX_TARGET_AVX2 inline ColourBytes BytesOf(const std::array<uint32_t, 16>& colours) {
  ColourBytes tables;
  for (int k = 0; k < 4; ++k) {
    alignas(16) uint8_t table[16];
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(colours[i] >> 8 * k);
    tables.byte[k] =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  }
  return tables;
}

// Thirty-two colour numbers at From as output pixels, eight in each of Out0 to Out3: one
// shuffle a colour byte looks the numbers up (pshufb, 16 entries), and unpacking interleaves the
// four bytes into pixels. That costs less here than EightPixels four times.
ENTRYBOX_TARGET_AVX2 inline void ThirtyTwoPixels(const uint8_t* from, const ColourBytes& tables,
                                                 __m256i& out0, __m256i& out1, __m256i& out2,
                                                 __m256i& out3) {
  const __m256i numbers = _mm256_and_si256(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), _mm256_set1_epi8(15));
  const __m256i b0 = _mm256_shuffle_epi8(tables.byte[0], numbers);
  const __m256i b1 = _mm256_shuffle_epi8(tables.byte[1], numbers);
  const __m256i b2 = _mm256_shuffle_epi8(tables.byte[2], numbers);
  const __m256i b3 = _mm256_shuffle_epi8(tables.byte[3], numbers);
  const __m256i low01 = _mm256_unpacklo_epi8(b0, b1), high01 = _mm256_unpackhi_epi8(b0, b1);
  const __m256i low23 = _mm256_unpacklo_epi8(b2, b3), high23 = _mm256_unpackhi_epi8(b2, b3);
  // Each half of a register unpacks on its own: pixels 0-3 and 16-19, 4-7 and 20-23, ...
  const __m256i p0 = _mm256_unpacklo_epi16(low01, low23), p1 = _mm256_unpackhi_epi16(low01, low23);
  const __m256i p2 = _mm256_unpacklo_epi16(high01, high23);
  const __m256i p3 = _mm256_unpackhi_epi16(high01, high23);
  out0 = _mm256_permute2x128_si256(p0, p1, 0x20);
  out1 = _mm256_permute2x128_si256(p2, p3, 0x20);
  out2 = _mm256_permute2x128_si256(p0, p1, 0x31);
  out3 = _mm256_permute2x128_si256(p2, p3, 0x31);
}

// Thirty-two pixels a round, then eight, each register of eight turned into Scale registers of
// a block row (output pixel 8k + j of it is pixel (8k + j) / Scale); the last pixels of a row
// one at a time. Each output row is written from its start to its end before the next: stores
// that take turns between the rows of a block cost twice as much here as stores along one row.
template <int kScale>
ENTRYBOX_TARGET_AVX2 void ScaleAvx2(const Rows& r, const std::array<uint32_t, 16>& colours) {
  const int s = kScale != 0 ? kScale : r.scale, count = r.count;
  const long pitch = r.outPitch;
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data()));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data() + 8));
  const ColourBytes tables = BytesOf(colours);
  __m256i spread[kMaxWideScale];
  for (int k = 0; k < s; ++k) {
    alignas(32) int index[8];
    for (int j = 0; j < 8; ++j) index[j] = (8 * k + j) / s;
    spread[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
  }
  // Eight pixels from X on, as Scale registers from Row[X * Scale] on.
  const auto put = [&](uint32_t* at, __m256i pixels) ENTRYBOX_TARGET_AVX2 {
    for (int k = 0; k < s; ++k) {
      const __m256i part = s == 1 ? pixels : _mm256_permutevar8x32_epi32(pixels, spread[k]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 8 * k), part);
    }
  };
  uint32_t* row = r.out;
  for (int y = 0; y < r.rows * s; ++y, row += pitch) {
    const uint8_t* from = r.from + y / s * r.pitch;
    int x = 0;
    for (; x + 32 <= count; x += 32) {
      __m256i pixels0, pixels1, pixels2, pixels3;
      ThirtyTwoPixels(from + x, tables, pixels0, pixels1, pixels2, pixels3);
      put(row + x * s, pixels0);
      put(row + (x + 8) * s, pixels1);
      put(row + (x + 16) * s, pixels2);
      put(row + (x + 24) * s, pixels3);
    }
    for (; x + 8 <= count; x += 8) put(row + x * s, EightPixels(from + x, low, high));
    for (; x < count; ++x) std::fill_n(row + x * s, s, colours[from[x] & 15]);
  }
}

// Sixteen colour numbers as 32-bit ones, and the elements of Table that Index picks (by their
// low four bits). The forms under a mask of all elements, because the plain ones leave GCC 12
// warning of an uninitialized value in its own header.
ENTRYBOX_TARGET_AVX512 inline __m512i Widen(__m128i numbers) {
  return _mm512_maskz_cvtepu8_epi32(0xFFFF, numbers);
}
ENTRYBOX_TARGET_AVX512 inline __m512i Pick(__m512i index, __m512i table) {
  return _mm512_maskz_permutexvar_epi32(0xFFFF, index, table);
}

// Sixteen pixels a round: the 16 colours fill one register, which each number picks from
// (vpermd takes its low four bits), then as ScaleAvx2, a row at a time; the last pixels of a
// row under masks.
template <int kScale>
ENTRYBOX_TARGET_AVX512 void ScaleAvx512(const Rows& r, const std::array<uint32_t, 16>& colours) {
  const int s = kScale != 0 ? kScale : r.scale, count = r.count;
  const long pitch = r.outPitch;
  const __m512i table = _mm512_loadu_si512(colours.data());
  __m512i spread[kMaxWideScale];
  for (int k = 0; k < s; ++k) {
    alignas(64) int index[16];
    for (int j = 0; j < 16; ++j) index[j] = (16 * k + j) / s;
    spread[k] = _mm512_load_si512(index);
  }
  uint32_t* row = r.out;
  for (int y = 0; y < r.rows * s; ++y, row += pitch) {
    const uint8_t* from = r.from + y / s * r.pitch;
    int x = 0;
    for (; x + 16 <= count; x += 16) {
      const __m512i pixels =
          Pick(Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x))), table);
      for (int k = 0; k < s; ++k) {
        _mm512_storeu_si512(row + x * s + 16 * k, s == 1 ? pixels : Pick(spread[k], pixels));
      }
    }
    if (x == count) continue;
    const int n = count - x;
    const __m512i pixels =
        Pick(Widen(_mm_maskz_loadu_epi8(static_cast<__mmask16>((1u << n) - 1), from + x)), table);
    for (int k = 0; k < s; ++k) {
      const __mmask16 mine = static_cast<__mmask16>((1u << std::clamp(n * s - 16 * k, 0, 16)) - 1);
      _mm512_mask_storeu_epi32(row + x * s + 16 * k, mine,
                               s == 1 ? pixels : Pick(spread[k], pixels));
    }
  }
}

#endif

}  // namespace

void ScaleFrame(const ScreenView& screen, FrameBox box, FramePlacement place,
                const std::array<uint32_t, 16>& colours, uint32_t* out, int outWidth, int outHeight,
                int outPitch) {
  const int s = place.scale;
  // The box's columns and rows whose blocks land wholly inside the output.
  int firstX = box.x, endX = box.x + box.width;
  while (firstX < endX && place.x + firstX * s < 0) ++firstX;
  while (endX > firstX && place.x + endX * s > outWidth) --endX;
  int firstY = box.y, endY = box.y + box.height;
  while (firstY < endY && place.y + firstY * s < 0) ++firstY;
  while (endY > firstY && place.y + endY * s > outHeight) --endY;
  if (firstX >= endX || firstY >= endY) return;
  const Rows rows{
      screen.pixels + static_cast<std::ptrdiff_t>(firstY) * screen.pitch + firstX,
      screen.pitch,
      endY - firstY,
      endX - firstX,
      out + static_cast<std::ptrdiff_t>(place.y + firstY * s) * outPitch + place.x + firstX * s,
      outPitch,
      s};
  WithScale(s, [&]<int kScale>() {
#ifdef ENTRYBOX_X86_VECTORS
    const Vectors widest = s <= kMaxWideScale ? UsableVectors() : Vectors::kPlain;
    if (widest == Vectors::kAvx512) return ScaleAvx512<kScale>(rows, colours);
    if (widest == Vectors::kAvx2) return ScaleAvx2<kScale>(rows, colours);
#endif
    ScalePlain<kScale>(rows, colours);
  });
}
