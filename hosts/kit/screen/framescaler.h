// The window's picture from video memory, on plain buffers: which part of the screen changed
// since the last frame, where the screen goes in an output of a given size (the largest
// whole-number scale, centred), and the changed part scaled into 32-bit output pixels.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/port.h"

// A rectangle of screen pixels; empty when Width or Height is 0.
struct FrameBox {
  int x = 0, y = 0, width = 0, height = 0;  // left, top and size in screen pixels
};

// Where a Width x Height screen goes in an output of OutWidth x OutHeight pixels.
struct FramePlacement {
  int scale = 1;     // output pixels a screen pixel, each way (at least 1)
  int x = 0, y = 0;  // the screen's top left corner in the output
};

// The largest whole-number scale that fits, centred (rounding towards the top left).
FramePlacement PlaceFrame(int outWidth, int outHeight, int width, int height);

// Copies Video into Shown (colour numbers, Video's width a row, as many rows) and returns the
// box of pixels that differed; the whole screen when Everything. Only Rows are compared and
// copied (VideoTakeChangedRows: those drawn on since the last frame), unless Everything.
FrameBox TakeChanges(const ScreenView& video, std::vector<uint8_t>& shown, bool everything,
                     ScreenRows rows = {0, INT_MAX});

// Writes Box of Screen's colour numbers (video memory itself, or the copy TakeChanges keeps)
// at Place into Out (OutWidth x OutHeight pixels, OutPitch pixels a row), each colour number
// as Colours gives it. Output rows or columns outside Out are left out.
void ScaleFrame(const ScreenView& screen, FrameBox box, FramePlacement place,
                const std::array<uint32_t, 16>& colours, uint32_t* out, int outWidth, int outHeight,
                int outPitch);
