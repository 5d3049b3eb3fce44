// What a key asks for: an entry in the BIOS type-ahead buffer, a Ctrl-Break, or one of the
// host's own shortcuts that the PC never sees (full screen; Print Screen, which on a PC goes to
// the BIOS's print-screen routine rather than into the buffer; and Shift+Insert, the desktop's
// paste, which types the clipboard's text).
#pragma once

#include "hosts/kit/keyboard/pckeys.h"

struct KeyAction {
  // The things a key can ask for.
  enum class Kind { kKey, kBreak, kToggleFullscreen, kPrintScreen, kPaste };
  Kind kind = Kind::kKey;  // what to do
  PcKey key;               // kKey: the BIOS buffer entry
};

// Hands Action to the PC: a buffer entry goes in through the keyboard interrupt, a break as
// Ctrl-Break. False for the host's own actions, which are the host's to carry out.
bool DeliverKey(const KeyAction& action);
