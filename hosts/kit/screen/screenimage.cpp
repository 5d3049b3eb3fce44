// The screen as a palette image, read from video memory and the DAC through the port.
#include "hosts/kit/screen/screenimage.h"

#include <algorithm>

#include "platform/port.h"

PalettePng TakeScreenShot() {
  const ScreenView screen = VideoScreen();
  PalettePng shot;
  shot.width = kVideoMaxWidth;
  shot.height = kVideoMaxHeight;
  shot.pixels.assign(shot.width * shot.height, 0);
  for (int y = 0; y < screen.height; ++y) {
    std::copy_n(screen.pixels + y * screen.pitch, screen.width, &shot.pixels[y * shot.width]);
  }
  for (const DacColour& c : VideoPalette()) {
    shot.palette.push_back({DacTo8Bit(c.red), DacTo8Bit(c.green), DacTo8Bit(c.blue)});
  }
  return shot;
}
