// Expected pictures for tests, painted pixel by pixel.
#include "tests/testkit/pictures.h"

#include "tests/testkit/screens.h"

PalettePng FilledScreen(uint8_t colour) {
  PalettePng shot;
  shot.width = 640;
  shot.height = 480;
  shot.pixels.assign(640 * 480, colour);
  shot.palette = StandardPalette();
  return shot;
}

uint8_t At(const PalettePng& shot, int x, int y) {
  // Rows follow one another, so (3, 2) on a 640-wide picture is index 2 * 640 + 3 = 1283. Nothing
  // is clipped here, unlike in Paint.
  return shot.pixels[y * shot.width + x];
}

void Paint(PalettePng& shot, int x, int y, uint8_t colour) {
  // Each coordinate is tested by itself: x = 640 in row 0 would otherwise land on the first pixel
  // of row 1.
  if (x >= 0 && y >= 0 && x < shot.width && y < shot.height) {
    shot.pixels[y * shot.width + x] = colour;
  }
}

void PaintRect(PalettePng& shot, int x1, int y1, int x2, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) Paint(shot, x, y, colour);
  }
}

void PaintPanel(PalettePng& shot, int x1, int y1, int x2, int y2, uint8_t a, uint8_t b,
                int border) {
  PaintRect(shot, x1, y1, x2, y2, 7);
  // Ring i lies i pixels inside the edge. B goes on after A, so it takes the corners the two
  // share.
  for (int i = 0; i <= border; ++i) {
    PaintRect(shot, x1 + i, y1 + i, x2 - i, y1 + i, a);
    PaintRect(shot, x2 - i, y1 + i, x2 - i, y2 - i, a);
    PaintRect(shot, x1 + i, y2 - i, x2 - i, y2 - i, b);
    PaintRect(shot, x1 + i, y1 + i, x1 + i, y2 - i, b);
  }
}
