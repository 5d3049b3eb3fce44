// Screen widgets: bevelled panels with a centred caption.
#include "widgets/panels.h"

#include <cmath>

#include "platform/graph.h"

namespace {

// Border + 1 one-pixel rings: colour A on the top and right edges, B on the bottom and left.
// Each pass runs over all rings before the next starts, so where two edges of a ring meet the
// later one wins: the top-right corner keeps A, the other three corners take B.
void BevelRings(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t A, uint8_t B,
                uint8_t Border) {
  SetColor(A);
  for (int I = 0; I <= Border; ++I) Line(X1 + I, Y1 + I, X2 - I, Y1 + I);  // top
  for (int I = 0; I <= Border; ++I) Line(X2 - I, Y1 + I, X2 - I, Y2 - I);  // right
  SetColor(B);
  for (int I = 0; I <= Border; ++I) Line(X1 + I, Y2 - I, X2 - I, Y2 - I);  // bottom
  for (int I = 0; I <= Border; ++I) Line(X1 + I, Y1 + I, X1 + I, Y2 - I);  // left
}

// The caption's anchor: the panel's midpoint less half the caption at ten pixels a character,
// with Lift pixels taken off the vertical midpoint. The differences are 16-bit integers, the
// halves keep their fractions, and the result is rounded half away from zero.
void CaptionAnchor(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                   double Lift, int16_t& RX, int16_t& RY) {
  const int16_t Width = static_cast<int16_t>(X2 - X1);
  const int16_t Height = static_cast<int16_t>(Y2 - Y1);
  const double TX = X1 + Width / 2.0 - (Length(Caption) * 10) / 2.0;
  const double TY = Y1 + Height / 2.0 - Lift;
  RX = static_cast<int16_t>(std::lround(TX));
  RY = static_cast<int16_t>(std::lround(TY));
}

}  // namespace

void RaisedPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                 uint8_t CaptionColor, uint8_t Border) {
  SetFillStyle(SolidFill, 7);
  Bar(X1, Y1, X2, Y2);
  BevelRings(X1, Y1, X2, Y2, 15, 8, Border);
  SetColor(CaptionColor);
  SetTextStyle(SmallFont, HorizDir, 6);
  int16_t RX, RY;
  CaptionAnchor(X1, Y1, X2, Y2, Caption, 5, RX, RY);
  OutTextXY(RX + 1, RY - 5, Caption);
  OutTextXY(RX + 2, RY - 5, Caption);
}

void SunkenPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                 uint8_t Border) {
  SetFillStyle(SolidFill, 7);
  Bar(X1, Y1, X2, Y2);
  BevelRings(X1, Y1, X2, Y2, 8, 15, Border);
  SetColor(0);
  SetTextStyle(SmallFont, HorizDir, 6);
  int16_t RX, RY;
  CaptionAnchor(X1, Y1, X2, Y2, Caption, 4, RX, RY);
  OutTextXY(RX, RY - 5, Caption);
  OutTextXY(RX + 1, RY - 5, Caption);
  SetTextStyle(DefaultFont, HorizDir, 0);
}
