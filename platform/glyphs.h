// Text on a bitmap: the built-in 8 x 8 font scaled by whole numbers, and stroked fonts scaled
// by fractions, both drawn from the top-left corner of the text in one colour.
#pragma once

#include <string_view>

#include "platform/formats/fontfile.h"
#include "platform/raster.h"

// How a stroked font's design units become pixels: x * mulX / divX and y * mulY / divY,
// rounded to the nearest pixel, halves away from zero.
struct StrokeScale {
  int mulX = 1, divX = 1, mulY = 1, divY = 1;
};

// Draws Text in the 8 x 8 font with its top-left corner at (x, y), each font pixel a
// Size x Size block (Size at least 1); every character advances 8 x Size pixels.
void DrawBitmapText(const Surface& surface, const ClipRect& clip, int x, int y,
                    std::string_view text, int size, uint8_t colour);

// Draws Text in a stroked font with the font's top line at y and the first character's origin
// at x; characters the font lacks are skipped.
void DrawStrokeText(const Surface& surface, const ClipRect& clip, int x, int y,
                    std::string_view text, const StrokeFont& font, const StrokeScale& scale,
                    uint8_t colour);

// Value * Mul / Div rounded to the nearest whole number, halves away from zero (Div > 0).
int ScaleRounded(int value, int mul, int div);
