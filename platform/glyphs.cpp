// Text on a bitmap: 8 x 8 bitmap glyphs, clipped once each and written a row at a time when
// wholly inside, and stroked glyphs as lines.
#include "platform/glyphs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/pixelbits.h"

int ScaleRounded(int value, int mul, int div) {
  const long long product = static_cast<long long>(value) * mul;
  const long long magnitude = (2 * std::llabs(product) + div) / (2LL * div);
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

namespace {

// A glyph of the 8 x 8 font that the clip cuts, or that is scaled: each run of set bits in a
// font row is one block of Size x Size pixels a run, cut to Clip (already on the surface).
void DrawCutGlyph(const Surface& surface, const ClipRect& clip, int x, int y,
                  const unsigned char* rows, int size, uint8_t colour) {
  for (int row = 0; row < 8; ++row) {
    const int top = std::max(y + row * size, clip.y1);
    const int bottom = std::min(y + row * size + size - 1, clip.y2);
    if (top > bottom || rows[row] == 0) continue;
    for (int column = 0; column < 8;) {
      if (!(rows[row] & (0x80 >> column))) {
        ++column;
        continue;
      }
      int end = column + 1;
      while (end < 8 && rows[row] & (0x80 >> end)) ++end;
      const int left = std::max(x + column * size, clip.x1);
      const int right = std::min(x + end * size - 1, clip.x2);
      if (left <= right) {
        for (int py = top; py <= bottom; ++py) {
          std::memset(surface.pixels + static_cast<long>(py) * surface.pitch + left, colour,
                      right - left + 1);
        }
      }
      column = end;
    }
  }
}

}  // namespace

void DrawBitmapText(const Surface& surface, const ClipRect& clip, int x, int y,
                    std::string_view text, int size, uint8_t colour) {
  if (size < 1) size = 1;
  const ClipRect c = ClipToSurface(surface, clip);
  const int cell = 8 * size;
  if (c.x1 > c.x2 || y > c.y2 || y + cell - 1 < c.y1) return;
  const bool rowsInside = y >= c.y1 && y + cell - 1 <= c.y2;
  const uint64_t ink = kEachByte * colour;
  for (const char ch : text) {
    if (x > c.x2) break;  // and so is the rest of the text
    const unsigned char* rows = kFont8x8[static_cast<unsigned char>(ch)];
    if (size == 1 && rowsInside && x >= c.x1 && x + 7 <= c.x2) {
      // Wholly inside: each font row is one 8-pixel word, its set bits taking the colour.
      uint8_t* at = surface.pixels + static_cast<long>(y) * surface.pitch + x;
      for (int row = 0; row < 8; ++row, at += surface.pitch) {
        const uint64_t mask = kBitsToBytes[rows[row]] * 0xFF;
        StorePixels(at, (LoadPixels(at) & ~mask) | (ink & mask));
      }
    } else if (x + cell - 1 >= c.x1) {
      DrawCutGlyph(surface, c, x, y, rows, size, colour);
    }
    x += cell;
  }
}

void DrawStrokeText(const Surface& surface, const ClipRect& clip, int x, int y,
                    std::string_view text, const StrokeFont& font, const StrokeScale& scale,
                    uint8_t colour) {
  // The pen's horizontal place is kept in design units, so rounding never accumulates.
  int origin = 0;
  for (const char c : text) {
    const StrokeGlyph* glyph = font.Find(static_cast<unsigned char>(c));
    if (!glyph) continue;
    int penX = 0, penY = 0;
    for (const StrokeCommand& command : glyph->commands) {
      const int px = x + ScaleRounded(origin + command.x, scale.mulX, scale.divX);
      const int py = y + ScaleRounded(command.y - font.top, scale.mulY, scale.divY);
      if (command.draw) RasterLine(surface, clip, penX, penY, px, py, colour);
      penX = px;
      penY = py;
    }
    origin += glyph->advance;
  }
}
