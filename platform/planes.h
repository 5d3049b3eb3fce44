// Saved screen rectangles as bit planes: a rectangle of a bitmap to four bit planes a row and
// back, clipped once per rectangle and converted eight pixels at a time. GetImage and PutImage
// put their header around these.
#pragma once

#include <cstdint>

#include "platform/raster.h"

// Bytes one plane of a Width-pixel row takes: a bit a pixel, whole bytes.
constexpr int PlaneBytes(int width) {
  return (width + 7) / 8;
}

// Saves the Width x Height rectangle whose top-left pixel is (x, y) into Planes: for every row
// the four planes one after the other (plane p holds bit p of each colour number), each
// PlaneBytes(Width) bytes, the leftmost pixel in bit 7 of the first byte. Pixels off the
// surface and the bits after the last column are saved as 0.
void SaveBitPlanes(const Surface& surface, int x, int y, int width, int height, uint8_t* planes);

// Draws Width x Height pixels saved by SaveBitPlanes with their top-left corner at (x, y) in
// place of what is there, only inside Clip.
void DrawBitPlanes(const Surface& surface, const ClipRect& clip, int x, int y, int width,
                   int height, const uint8_t* planes);
