// The raster painter: clipped pattern fills, Bresenham lines and pixels on a plain bitmap.
#include "platform/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

bool Inside(const ClipRect& r, int x, int y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

}  // namespace

ClipRect WholeSurface(const Surface& surface) {
  return {0, 0, surface.width - 1, surface.height - 1};
}

ClipRect ClipToSurface(const Surface& surface, const ClipRect& clip) {
  return {std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, surface.width - 1),
          std::min(clip.y2, surface.height - 1)};
}

void RasterPixel(const Surface& surface, const ClipRect& clip, int x, int y, uint8_t colour) {
  if (Inside(ClipToSurface(surface, clip), x, y)) surface.pixels[y * surface.pitch + x] = colour;
}

void RasterFill(const Surface& surface, const ClipRect& clip, int x1, int y1, int x2, int y2,
                const FillPattern& pattern, uint8_t colour, uint8_t background) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const ClipRect c = ClipToSurface(surface, clip);
  x1 = std::max(x1, c.x1);
  y1 = std::max(y1, c.y1);
  x2 = std::min(x2, c.x2);
  y2 = std::min(y2, c.y2);
  if (x1 > x2 || y1 > y2) return;
  const int count = x2 - x1 + 1;
  for (int y = y1; y <= y2; ++y) {
    uint8_t* row = surface.pixels + y * surface.pitch + x1;
    const uint8_t bits = pattern[y & 7];
    if (bits == 0xFF || bits == 0x00) {
      std::memset(row, bits ? colour : background, count);
      continue;
    }
    // One period of the row, laid out from x1 on, then copied along in doubling runs.
    uint8_t period[8];
    for (int i = 0; i < 8; ++i) {
      period[i] = (bits & (0x80 >> ((x1 + i) & 7))) ? colour : background;
    }
    const int head = std::min(count, 8);
    std::memcpy(row, period, head);
    for (int done = head; done < count;) {
      const int run = std::min(done, count - done);
      std::memcpy(row + done, row, run);
      done += run;
    }
  }
}

void RasterLine(const Surface& surface, const ClipRect& clip, int x1, int y1, int x2, int y2,
                uint8_t colour) {
  const ClipRect c = ClipToSurface(surface, clip);
  if (y1 == y2) {  // horizontal: one clipped run
    if (y1 < c.y1 || y1 > c.y2) return;
    const int from = std::max(std::min(x1, x2), c.x1);
    const int to = std::min(std::max(x1, x2), c.x2);
    if (from <= to) std::memset(surface.pixels + y1 * surface.pitch + from, colour, to - from + 1);
    return;
  }
  if (x1 == x2) {  // vertical: one clipped column
    if (x1 < c.x1 || x1 > c.x2) return;
    const int from = std::max(std::min(y1, y2), c.y1);
    const int to = std::min(std::max(y1, y2), c.y2);
    for (int y = from; y <= to; ++y) surface.pixels[y * surface.pitch + x1] = colour;
    return;
  }
  // Bresenham: steps along the longer axis, every pixel tested against the clip.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (int x = x1, y = y1;;) {
    if (Inside(c, x, y)) surface.pixels[y * surface.pitch + x] = colour;
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}
