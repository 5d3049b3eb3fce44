// The browser's key events as the PC keyboard rules take them: the physical key's name
// (KeyboardEvent.code) as its HID usage code, the layout's character and the modifiers.
#pragma once

#include <cstdint>
#include <string_view>

#include "hosts/kit/keyboard/pckeyboard.h"

// The usage code of the key a KeyboardEvent.code value names; hid::kNone for names of keys a
// PC keyboard does not have and for names no browser gives (the names are case-sensitive).
uint16_t HidUsageForCode(std::string_view code);

// The modifier state of a KeyboardEvent as the page hands it over, one bit each.
enum BrowserMod : uint16_t {
  kBrowserShift = 0x01,     // shiftKey
  kBrowserCtrl = 0x02,      // ctrlKey
  kBrowserAlt = 0x04,       // altKey
  kBrowserMeta = 0x08,      // metaKey
  kBrowserAltGraph = 0x10,  // getModifierState("AltGraph")
  kBrowserNumLock = 0x20,   // getModifierState("NumLock")
  kBrowserCapsLock = 0x40,  // getModifierState("CapsLock")
};

// Turns a page's key events into KeyEvents. An event without a code (a phone's soft keyboard
// sends Backspace and Enter so) is the key its key value names. An event tells only whether
// Shift, Ctrl, Alt or Meta is held, not which one: the side is the one whose key was seen going down, the left one
// when neither was (it went down before the page had focus). AltGraph is right Alt, and
// alone: the Ctrl and Alt that some systems report with it are not taken.
class BrowserKeys {
 public:
  // A key went down (Down) or up: Code is KeyboardEvent.code, Key KeyboardEvent.key, Mods
  // BrowserMod bits.
  KeyEvent Event(std::string_view code, std::string_view key, uint16_t mods, bool down);
  // The page lost focus: no modifier key is taken as held any more.
  void FocusLost() { sides_ = 0; }

 private:
  uint16_t sides_ = 0;  // KeyMod bits of the modifier keys down
};
