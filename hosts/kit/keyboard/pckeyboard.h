// The PC keyboard rules every host shares: a desktop's key and text events, with keys named by
// their HID usage codes, turned into the entries a US PC keyboard and its BIOS leave in the
// type-ahead buffer (as INT 16h function 00h reads them).
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/kit/keyboard/hidusage.h"
#include "hosts/kit/keyboard/keyaction.h"

// The modifier and lock keys held or on with a key event, as bits of KeyEvent::mods.
enum KeyMod : uint16_t {
  kModLeftShift = 0x001,
  kModRightShift = 0x002,
  kModLeftCtrl = 0x004,
  kModRightCtrl = 0x008,
  kModLeftAlt = 0x010,
  kModRightAlt = 0x020,  // AltGr on layouts that have it
  kModLeftGui = 0x040,
  kModRightGui = 0x080,
  kModNumLock = 0x100,
  kModCapsLock = 0x200,
  kModShift = kModLeftShift | kModRightShift,
  kModCtrl = kModLeftCtrl | kModRightCtrl,
  kModAlt = kModLeftAlt | kModRightAlt,
};

// A key going down or up, as a host sees it.
struct KeyEvent {
  uint16_t usage = hid::kNone;  // the physical key (hid::Usage); kNone or above 255: unknown
  char32_t layout = 0;          // the character the desktop's layout puts on the key, if any
  uint16_t mods = 0;            // KeyMod bits
};

// The typing-area key whose unshifted character on a US keyboard is Us ('a', '1', ';', ' ');
// hid::kNone for a character no key has unshifted.
hid::Usage UsKeyFor(char us);

// Turns one window's keyboard events into BIOS buffer entries, as a US PC keyboard and its
// BIOS would.
//
// A key that types a character enters nothing when it goes down: the text the desktop's layout
// makes of it follows as a text event, and that text, put into code page 437, is entered with
// the key's scan code (further characters of the same text with scan code 0). Keys without a
// character, and character keys with Ctrl or left Alt, are entered when they go down, and any
// text they still bring is dropped. Where function 00h has no entry (the enhanced keyboard's
// extra codes) nothing is entered: Ctrl with Up, Down, Insert, Delete, Tab, keypad 5 and the
// keypad's operators; Alt with the cursor keys, Esc, Backspace, Tab, punctuation and the
// keypad; keypad 5 as a cursor key. Ctrl+PrintScreen enters 0/72h; PrintScreen alone or with
// Shift is the host's print-screen action. Shift turns NumLock round for the keypad's digits.
// Right Alt is the layout's AltGr for character keys (their text goes through) and Alt for all
// other keys. Alt with keypad digits does not compose a code.
class PcKeyboard {
 public:
  // A key went down (Repeat: auto-repeat): what the key asks for now.
  std::vector<KeyAction> KeyDown(const KeyEvent& key, bool repeat);
  // A key went up: it is no longer held.
  void KeyUp(const KeyEvent& key);
  // Text: the characters the layout made of the last key, or an input method's text (UTF-8).
  std::vector<KeyAction> TextInput(std::string_view utf8);
  // The window lost keyboard focus: held keys count as released.
  void FocusLost();

 private:
  // What the next text event is taken to come from.
  enum class Expect {
    kInputMethod,  // no character key: text is entered with scan code 0
    kKeyText,      // the character key with scan code expectScan_ went down
    kNoText,       // the last key was entered, or ignored, at its key-down: text is dropped
  };
  // The entries of a key that went down: fixed keys, keypad keys and character keys.
  std::vector<KeyAction> Press(const KeyEvent& key, bool repeat);

  Expect expect_ = Expect::kInputMethod;  // the source of the next text
  uint8_t expectScan_ = 0;                // kKeyText: the key's scan code
  uint16_t heldMod_ = 0;                  // the modifiers of the latest key event
  std::bitset<hid::kUsageCount> held_;    // the keys down since focus came
};
