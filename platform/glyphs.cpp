// Text on a bitmap: 8 x 8 bitmap glyphs as pixel blocks, stroked glyphs as lines.
#include "platform/glyphs.h"

#include <cstdlib>

#include "platform/font8x8.h"

int ScaleRounded(int value, int mul, int div) {
  const long long product = static_cast<long long>(value) * mul;
  const long long magnitude = (2 * std::llabs(product) + div) / (2LL * div);
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

void DrawBitmapText(const Surface& surface, const ClipRect& clip, int x, int y,
                    std::string_view text, int size, uint8_t colour) {
  if (size < 1) size = 1;
  const FillPattern solid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (const char c : text) {
    const unsigned char* rows = kFont8x8[static_cast<unsigned char>(c)];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (!(rows[row] & (0x80 >> column))) continue;
        const int px = x + column * size, py = y + row * size;
        if (size == 1) {
          RasterPixel(surface, clip, px, py, colour);
        } else {
          RasterFill(surface, clip, px, py, px + size - 1, py + size - 1, solid, colour, colour);
        }
      }
    }
    x += 8 * size;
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
