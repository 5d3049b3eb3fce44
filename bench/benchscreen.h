// The 640 x 480 screen the benchmarks draw on, in page-aligned memory, and the same bytes as an
// 8-bit SDL surface for the SDL peers.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "bench/pagebuffer.h"
#include "platform/raster.h"

constexpr int kWidth = 640, kHeight = 480;

struct Screen {
  PageBuffer bytes{kWidth * kHeight};
  Surface surface{bytes.Data(), kWidth, kHeight, kWidth};
};

// The screen that the painter's benchmarks and their peers draw on, the same pages for each of
// them, so that where the memory lies weighs on an operation and its peer alike.
inline Screen& SharedScreen() {
  static Screen screen;
  return screen;
}

// An 8-bit SDL surface over Width x Height bytes at Pixels (Pitch a row), with the 16 colours.
inline SDL_Surface* IndexedSurface(uint8_t* pixels, int width, int height, int pitch) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 8, pitch, SDL_PIXELFORMAT_INDEX8);
  static SDL_Palette* palette = [] {
    SDL_Palette* p = SDL_AllocPalette(256);
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i) {
      colours[i] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 17),
                    static_cast<uint8_t>(i * 5), 255};
    }
    SDL_SetPaletteColors(p, colours, 0, 16);
    return p;
  }();
  SDL_SetSurfacePalette(surface, palette);
  return surface;
}
