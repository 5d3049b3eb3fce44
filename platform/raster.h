// The raster painter: fills, lines and pixels on a plain in-memory bitmap of colour numbers,
// clipped to a rectangle. It knows nothing of the graphics kernel's state, so it can be
// tested on a small bitmap and measured against memset and memcpy.
#pragma once

#include <array>
#include <cstdint>

// A bitmap of one byte a pixel, row after row.
struct Surface {
  uint8_t* pixels = nullptr;  // top-left pixel
  int width = 0;              // pixels per row
  int height = 0;             // rows
  int pitch = 0;              // bytes from one row to the next
};

// A rectangle of pixels, both corners included; empty when x1 > x2 or y1 > y2.
struct ClipRect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

// An 8 x 8 fill pattern: row r is byte r, bit 7 the leftmost pixel; a set bit takes the fill
// colour, a clear one the background. Patterns repeat on screen coordinates (x mod 8, y mod 8).
using FillPattern = std::array<uint8_t, 8>;

// The whole surface as a clipping rectangle.
ClipRect WholeSurface(const Surface& surface);
// The part of Clip that lies on the surface.
ClipRect ClipToSurface(const Surface& surface, const ClipRect& clip);
// Sets one pixel if it lies inside Clip.
void RasterPixel(const Surface& surface, const ClipRect& clip, int x, int y, uint8_t colour);
// Fills the rectangle (x1, y1)-(x2, y2), corners in any order, with Pattern inside Clip.
void RasterFill(const Surface& surface, const ClipRect& clip, int x1, int y1, int x2, int y2,
                const FillPattern& pattern, uint8_t colour, uint8_t background);
// A one-pixel line from (x1, y1) to (x2, y2), both end points included, inside Clip.
void RasterLine(const Surface& surface, const ClipRect& clip, int x1, int y1, int x2, int y2,
                uint8_t colour);
