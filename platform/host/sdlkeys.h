// The window host's keyboard: SDL key and text events turned into the entries a US PC
// keyboard and its BIOS leave in the type-ahead buffer (as INT 16h function 00h reads them).
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host/pckeys.h"

// What a keyboard event asks the host to do.
struct KeyAction {
  // The three things a key can ask for.
  enum class Kind { kKey, kBreak, kToggleFullscreen };
  Kind kind = Kind::kKey;  // what to do
  PcKey key;               // kKey: the BIOS buffer entry
};

// Turns one window's SDL keyboard events into BIOS buffer entries, as a US PC keyboard and its
// BIOS would.
//
// A key that types a character enters nothing when it goes down: the text the desktop's layout
// makes of it follows as a text event, and that text, put into code page 437, is entered with
// the key's scan code (further characters of the same text with scan code 0). Keys without a
// character, and character keys with Ctrl or left Alt, are entered when they go down, and any
// text they still bring is dropped. Where function 00h has no entry (the enhanced keyboard's
// extra codes) nothing is entered: Ctrl with Up, Down, Insert, Delete, Tab, keypad 5 and the
// keypad's operators; Alt with the cursor keys, Esc, Backspace, Tab, punctuation and the
// keypad; keypad 5 as a cursor key. Ctrl+PrintScreen enters 0/72h. Shift turns NumLock round
// for the keypad's digits. Right Alt is the layout's AltGr for character keys (their text goes
// through) and Alt for all other keys. Alt with keypad digits does not compose a code.
class PcKeyboard {
 public:
  // SDL_KEYDOWN (repeat: auto-repeat): what the key asks for now.
  std::vector<KeyAction> KeyDown(const SDL_Keysym& key, bool repeat);
  // SDL_KEYUP: the key is no longer held.
  void KeyUp(const SDL_Keysym& key);
  // SDL_TEXTINPUT: the characters the layout made of the last key, or an input method's text.
  std::vector<KeyAction> TextInput(std::string_view utf8);
  // The window lost keyboard focus: held keys count as released.
  void FocusLost();

 private:
  // What the next text event is taken to come from.
  enum class Expect {
    kInputMethod,  // no character key: text is entered with scan code 0
    kKeyText,      // the character key with scan code expect_scan_ went down
    kNoText,       // the last key was entered, or ignored, at its key-down: text is dropped
  };
  // The entries of a key that went down: fixed keys, keypad keys and character keys.
  std::vector<KeyAction> Press(const SDL_Keysym& key, bool repeat);

  Expect expect_ = Expect::kInputMethod;  // the source of the next text
  uint8_t expect_scan_ = 0;               // kKeyText: the key's scan code
  uint16_t held_mod_ = 0;                 // the modifiers of the latest key event
  std::bitset<SDL_NUM_SCANCODES> held_;   // the keys down since focus came
};
