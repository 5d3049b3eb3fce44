// Screen widgets: light-grey panels with raised or sunken bevels and a centred caption, and
// text drawn twice one pixel apart in two colours.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

// A light-grey block with a raised bevel of Border + 1 rings (white top and right, dark grey
// bottom and left) and Caption centred in bold, in CaptionColor.
void RaisedPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                 uint8_t CaptionColor, uint8_t Border);

// A light-grey block with a sunken bevel of Border + 1 rings (dark grey top and right, white
// bottom and left) and Caption centred in bold black.
void SunkenPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                 uint8_t Border);

// Text in FirstColor at (X, Y) and again in SecondColor at (X + 1, Y + 1): the second colour is
// the face, the first a one-pixel rim above and to the left of it.
void ShadowTextXY(int16_t X, int16_t Y, const PString& Text, uint8_t FirstColor,
                  uint8_t SecondColor, uint8_t Font, uint8_t Size);
