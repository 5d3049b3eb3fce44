// Bit planes from a bitmap and back: the visible part of a rectangle is found once, whole
// groups of eight pixels go through one 64-bit word, and only the groups cut by the edge of
// the surface or the clip go pixel by pixel.
#include "platform/planes.h"

#include <algorithm>

#include "platform/pixelbits.h"

namespace {

// Rounds a group boundary up: the first group that starts at or after Column.
int GroupAtOrAfter(int column) {
  return (column + 7) / 8;
}

// Eight saved pixels of plane bytes Planes[p * Stride] as one word of colour numbers.
uint64_t Expand(const uint8_t* planes, int stride) {
  return kBitsToBytes[planes[0]] | kBitsToBytes[planes[stride]] << 1 |
         kBitsToBytes[planes[2 * stride]] << 2 | kBitsToBytes[planes[3 * stride]] << 3;
}

template <PlaneOp op>
uint64_t Combine(uint64_t there, uint64_t saved) {
  switch (op) {
    case PlaneOp::Xor:
      return there ^ saved;
    case PlaneOp::Or:
      return there | saved;
    case PlaneOp::And:
      return there & saved;
    case PlaneOp::Not:
      return ~saved & (kEachByte * 15);
    case PlaneOp::Copy:
      break;
  }
  return saved;
}

// Columns [First, Last) of the image lie on the surface (inside the clip); image column c is
// Line[x + c].
template <PlaneOp op>
void DrawRow(uint8_t* line, int x, const uint8_t* planes, int stride, int first, int last) {
  // A group the edge cuts: pixel by pixel over its visible columns.
  const auto cut = [&](int group) {
    const uint64_t word = Expand(planes + group, stride);
    const int from = std::max(8 * group, first), to = std::min(8 * group + 8, last);
    for (int c = from; c < to; ++c) {
      const uint64_t saved = word >> (8 * (c - 8 * group)) & 0xFF;
      line[x + c] = static_cast<uint8_t>(Combine<op>(line[x + c], saved));
    }
  };
  const int whole1 = GroupAtOrAfter(first), whole2 = last / 8;  // groups wholly visible
  if (whole1 >= whole2) {
    for (int group = first / 8; group <= (last - 1) / 8; ++group) cut(group);
    return;
  }
  if (8 * whole1 > first) cut(whole1 - 1);
  for (int group = whole1; group < whole2; ++group) {
    const uint64_t saved = Expand(planes + group, stride);
    uint8_t* at = line + x + 8 * group;
    StorePixels(at, op == PlaneOp::Copy ? saved : Combine<op>(LoadPixels(at), saved));
  }
  if (8 * whole2 < last) cut(whole2);
}

template <PlaneOp op>
void DrawRows(const Surface& surface, int x, int y, int width, int top, int bottom, int first,
              int last, const uint8_t* planes) {
  const int stride = PlaneBytes(width);
  for (int r = top; r < bottom; ++r) {
    uint8_t* line = surface.pixels + static_cast<long>(y + r) * surface.pitch;
    DrawRow<op>(line, x, planes + static_cast<long>(r) * 4 * stride, stride, first, last);
  }
}

}  // namespace

void SaveBitPlanes(const Surface& surface, int x, int y, int width, int height, uint8_t* planes) {
  const int stride = PlaneBytes(width);
  // The image's columns [first, last) and rows [top, bottom) lie on the surface.
  const int first = std::max(0, -x), last = std::min(width, surface.width - x);
  const int top = std::max(0, -y), bottom = std::min(height, surface.height - y);
  const auto put = [&](uint8_t* out, uint64_t word) {
    out[0] = BytesToBits(word);
    out[stride] = BytesToBits(word >> 1);
    out[2 * stride] = BytesToBits(word >> 2);
    out[3 * stride] = BytesToBits(word >> 3);
  };
  const int whole1 = GroupAtOrAfter(first), whole2 = std::max(last / 8, whole1);
  for (int r = 0; r < height; ++r, planes += 4 * stride) {
    if (r < top || r >= bottom || first >= last) {
      std::fill(planes, planes + 4 * stride, 0);
      continue;
    }
    // Image column c is Line[x + c].
    const uint8_t* line = surface.pixels + static_cast<long>(y + r) * surface.pitch;
    // A group the edge cuts, or that runs past the last column: the missing pixels are 0.
    const auto cut = [&](int group) {
      uint64_t word = 0;
      const int from = std::max(8 * group, first), to = std::min(8 * group + 8, last);
      for (int c = from; c < to; ++c) word |= uint64_t{line[x + c]} << (8 * (c - 8 * group));
      put(planes + group, word);
    };
    for (int group = 0; group < whole1; ++group) cut(group);
    for (int group = whole1; group < whole2; ++group)
      put(planes + group, LoadPixels(line + x + 8 * group));
    for (int group = whole2; group < stride; ++group) cut(group);
  }
}

void DrawBitPlanes(const Surface& surface, const ClipRect& clip, int x, int y, int width,
                   int height, const uint8_t* planes, PlaneOp op) {
  const ClipRect c = ClipToSurface(surface, clip);
  const int first = std::max(0, c.x1 - x), last = std::min(width, c.x2 + 1 - x);
  const int top = std::max(0, c.y1 - y), bottom = std::min(height, c.y2 + 1 - y);
  if (first >= last || top >= bottom) return;
  switch (op) {
    case PlaneOp::Copy:
      return DrawRows<PlaneOp::Copy>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::Xor:
      return DrawRows<PlaneOp::Xor>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::Or:
      return DrawRows<PlaneOp::Or>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::And:
      return DrawRows<PlaneOp::And>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::Not:
      return DrawRows<PlaneOp::Not>(surface, x, y, width, top, bottom, first, last, planes);
  }
}
