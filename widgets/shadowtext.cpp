// Screen widgets: text drawn twice, one pixel apart, in two colours.
#include "platform/graph.h"
#include "widgets/panels.h"

void ShadowTextXY(int16_t X, int16_t Y, const PString& Text, uint8_t FirstColor,
                  uint8_t SecondColor, uint8_t Font, uint8_t Size) {
  SetTextStyle(Font, HorizDir, Size);
  SetColor(FirstColor);
  OutTextXY(X, Y, Text);
  SetColor(SecondColor);
  OutTextXY(X + 1, Y + 1, Text);
  SetTextStyle(DefaultFont, HorizDir, 0);
}
