// The screen as a picture: video memory and the DAC's palette read through the port into a
// palette image, the form every host's screenshots and snaps are written in.
#pragma once

#include "hosts/kit/screen/png.h"

// The screen as it is now: 640 x 480 colour numbers in the palette the DAC holds (a mode
// smaller than the video memory sits at the top left, the rest black).
PalettePng TakeScreenShot();
