// The text-entry box: save the screen, draw the box, edit until Enter, restore the screen.
#include "entry/inputdialog.h"

#include "entry/biosservices.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "widgets/panels.h"

PString EnteredText;
PString EditText;
PString KeyText;
unsigned char LastKey = 0;
int16_t CursorX = 30;
uint16_t SaveSize = 0;
void* SaveBuffer = nullptr;

namespace {

constexpr unsigned char BackspaceKey = 8;
constexpr unsigned char EnterKey = 13;
constexpr uint8_t MaxChars = 40;

// Saves what the box covers, draws the box, and readies an empty field with the cursor home.
void OpenDialog(uint8_t& EditPos) {
  SaveSize = ImageSize(20, 70, 410, 130);
  GetMem(SaveBuffer, SaveSize);
  GetImage(20, 70, 410, 130, SaveBuffer);

  RaisedPanel(20, 70, 410, 130, "", 1, 1);
  SunkenPanel(25, 75, 405, 100, "", 0);
  SetFillStyle(SolidFill, 4);
  Bar(26, 76, 404, 99);  // the red entry field

  // Four engraved stripes, shorter each row: white, with black one row below.
  SetColor(15);
  Line(27, 111, 400, 111);
  Line(27, 114, 397, 114);
  Line(27, 117, 394, 117);
  Line(27, 120, 391, 120);
  SetColor(0);
  Line(27, 112, 400, 112);
  Line(27, 115, 397, 115);
  Line(27, 118, 394, 118);
  Line(27, 121, 391, 121);

  SunkenPanel(80, 108, 230, 123, "", 0);
  SetFillStyle(SolidFill, 3);
  Bar(81, 109, 229, 122);  // the cyan label field
  ShadowTextXY(85, 107, "TYP FILENAME .......", 0, 14, 2, 5);

  CursorX = 30;
  EditText = "";
  EditPos = 1;
  FlushKeyboard();  // keys typed before the box was there are not for it
}

// One blink of the cursor: on for 100 ms, off for 100 ms.
void BlinkCursor() {
  SetColor(15);
  Line(CursorX, 95, CursorX + 8, 95);
  BiosDelay(100);
  SetColor(4);
  Line(CursorX, 95, CursorX + 8, 95);
  BiosDelay(100);
}

// The key click: a 100 Hz tone for 3 ms.
void Click() {
  Sound(100);
  BiosDelay(3);
  NoSound();
}

// Edits until Enter: at most one key a blink, taken only after the cursor is drawn off.
void EditLoop(uint8_t& EditPos) {
  for (;;) {
    BlinkCursor();
    if (!KeyPressed()) continue;
    LastKey = UpCase(ReadKey());
    if (LastKey == BackspaceKey && CursorX > 30) {
      --EditPos;
      Delete(EditText, EditPos, 1);
      CursorX = CursorX - 9;
      SetFillStyle(SolidFill, 4);
      Bar(CursorX, 76, CursorX + 8, 99);  // blank the removed character's cell
      continue;
    }
    if (LastKey >= 32 && LastKey <= 254 && EditPos < MaxChars + 1) {
      Click();
      KeyText = PString(LastKey);
      Insert(KeyText, EditText, EditPos);
      ShadowTextXY(CursorX, 77, KeyText, 0, 10, 2, 6);
      CursorX = CursorX + 9;
      ++EditPos;
    }
    if (LastKey == EnterKey) return;
  }
}

// Puts back what the box covered and hands the text over.
void CloseDialog() {
  PutImage(20, 70, SaveBuffer, CopyPut);
  FreeMem(SaveBuffer, SaveSize);
  SaveBuffer = nullptr;
  EnteredText = EditText;
}

}  // namespace

void InputDialog() {
  uint8_t EditPos = 1;
  OpenDialog(EditPos);
  EditLoop(EditPos);
  CloseDialog();
}
