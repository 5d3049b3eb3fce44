// Expected pictures for tests, painted pixel by pixel on a PalettePng: a whole screen in one
// colour, single pixels and rectangles clipped to the picture, and the panels' bevelled rings.
#pragma once

#include <cstdint>

#include "hosts/kit/screen/png.h"

// A 640 x 480 screen in the standard palette, every pixel Colour.
PalettePng FilledScreen(uint8_t colour);

// The colour number at (X, Y), which must be inside Shot.
uint8_t At(const PalettePng& shot, int x, int y);

// Sets the pixel at (X, Y) to Colour when it is inside Shot; does nothing otherwise.
void Paint(PalettePng& shot, int x, int y, uint8_t colour);

// Paints every pixel from (X1, Y1) to (X2, Y2), both corners included, that is inside Shot.
void PaintRect(PalettePng& shot, int x1, int y1, int x2, int y2, uint8_t colour);

// A grey (7) panel from (X1, Y1) to (X2, Y2) with Border + 1 rings: the bottom row and the
// left column of each ring in B, the rest of it (top row, right column, top-right corner) in A.
void PaintPanel(PalettePng& shot, int x1, int y1, int x2, int y2, uint8_t a, uint8_t b, int border);
