// The text-entry box: a modal one-line editor with a blinking cursor and a key click, and the
// globals it shares with its caller.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

extern PString EnteredText;    // what the last dialog returned
extern PString EditText;       // the text being typed, at most 40 characters
extern PString KeyText;        // the last accepted character as a text
extern unsigned char LastKey;  // the last key read, after upper-casing
extern int16_t CursorX;        // x of the cell for the next character and of the cursor
extern uint16_t SaveSize;      // bytes of the saved screen rectangle
extern void* SaveBuffer;       // the saved rectangle (20, 70)-(410, 130) while the box is open

// Opens the box over (20, 70)-(410, 130), lets the user type up to 40 characters until Enter,
// puts the screen back and leaves the text in EnteredText.
void InputDialog();
