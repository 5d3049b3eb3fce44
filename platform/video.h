// The emulated video adapter: its memory (one colour number a pixel, 640 x 480 at most), the
// mode it is in and the palette its DAC holds. The graphics kernel and the BIOS draw into it;
// hosts show it through the port (VideoScreen, VideoPalette).
#pragma once

#include <array>
#include <cstdint>

#include "platform/formats/driverfile.h"
#include "platform/port.h"
#include "platform/raster.h"

// The video memory as a surface of the current graphics mode (640 x 480 before any).
Surface VideoSurface();
// True while a graphics mode is set.
bool VideoInGraphics();

// Sets a graphics mode: clears the memory, loads Palette, opens the host's screen. False (and
// still in text mode) when the host has no display.
bool VideoSetGraphicsMode(int width, int height, const std::array<DacColour, 16>& palette);
// Back to the text mode; the memory keeps the last graphics picture.
void VideoSetTextMode();
// Tells the host that video memory changed, anywhere.
void VideoChanged();
// Tells the host that rows Top to Bottom (in either order; clipped to the screen) changed.
void VideoChangedRows(int top, int bottom);
// Power-on state: text mode, memory black.
void VideoReset();
