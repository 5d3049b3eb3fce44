// The demonstration: the sequence from graphics start-up to the return to text mode.
#include "demo/demo.h"

#include "entry/inputdialog.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "widgets/panels.h"

void EntryBoxDemo() {
  int16_t GraphDriver = VGA;
  int16_t GraphMode = VGAHi;
  InitGraph(GraphDriver, GraphMode, "");  // driver and font from the current directory

  SetFillStyle(WideDotFill, 3);  // cyan dots on black
  Bar(0, 0, 639, 479);
  SetColor(3);
  Rectangle(0, 0, 639, 479);

  InputDialog();

  ShadowTextXY(30, 100, PString("String is : ") + EnteredText, 0, 11, 2, 6);
  ShadowTextXY(30, 120, "Escape is stop demo", 14, 6, 2, 6);

  do {
    LastKey = ReadKey();
  } while (LastKey != 27);

  CloseGraph();
}
