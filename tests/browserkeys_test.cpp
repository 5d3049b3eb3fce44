// Tests of the browser's key events for the PC keyboard rules: every KeyboardEvent.code name a
// US PC keyboard has reaches the BIOS buffer as that key's entry, and the modifiers' sides.
#include "hosts/web/browserkeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/keyboard/pckeys.h"
#include "tests/testkit/keys.h"

namespace {

// What a US keyboard asks for with the key named Code, typed as a browser reports it (Key is
// KeyboardEvent.key), as Describe gives it: "code/scan" for each entry, or the action's name.
std::string Typed(std::string_view code, std::string_view key, uint16_t mods = 0) {
  // A fresh BrowserKeys and PcKeyboard for each call keep the cases independent: a modifier side
  // or a pending key from one case would otherwise carry over into the next.
  BrowserKeys keys;
  PcKeyboard keyboard;
  // KeyDown's actions go in first and those of the text follow, so the result shows what the two
  // calls give together. With Ctrl and "c" the text call is still made, and the expected "3/2E"
  // holds just if the pair yields a single entry; a key answered by both calls would show up
  // twice.
  std::vector<KeyAction> actions = keyboard.KeyDown(keys.Event(code, key, mods, true), false);
  // The page hands a key's one character over as its text, as a desktop's text event would.
  if (key.size() == 1 || static_cast<unsigned char>(key[0]) >= 0x80) {
    // Gets here for one-byte keys such as "a" and for keys that start with a UTF-8 lead byte, such
    // as "ö" (two bytes, the first 0xC3). Names such as "Enter" or "F1" are longer ASCII strings
    // and are not text. The text goes to the same keyboard that saw the key go down, which lets
    // "ö" on Semicolon come out as 148/27: the character's code with the key's scan code. The key
    // must not be empty, as its first byte is read.
    for (const KeyAction& action : keyboard.TextInput(key)) actions.push_back(action);
  }
  return Describe(actions);
}

// The entry of the key Name as scripts name it.
std::string NamedEntry(std::string_view name) {
  const std::optional<std::vector<KeyAction>> actions = KeyActionsForName(name);
  // An unknown name and a name that stands for several actions both come back as a sentence that
  // cannot equal a "code/scan" text, so the caller's comparison fails and prints the name.
  if (!actions || actions->size() != 1) return "no single entry for " + std::string(name);
  return Describe((*actions)[0].key);
}

// Both halves of the entry are checked, because the expected value comes from the keyboard's own
// character table: the right character with another key's scan code fails too.
TEST(BrowserKeys, EveryWritingSystemKeyTypesItsUsCharacterWithItsScanCode) {
  // Code, the US layout's character on it (KeyboardEvent.key).
  const std::vector<std::pair<std::string, char>> keys = {
      {"KeyA", 'a'},       {"KeyB", 'b'},      {"KeyC", 'c'},        {"KeyD", 'd'},
      {"KeyE", 'e'},       {"KeyF", 'f'},      {"KeyG", 'g'},        {"KeyH", 'h'},
      {"KeyI", 'i'},       {"KeyJ", 'j'},      {"KeyK", 'k'},        {"KeyL", 'l'},
      {"KeyM", 'm'},       {"KeyN", 'n'},      {"KeyO", 'o'},        {"KeyP", 'p'},
      {"KeyQ", 'q'},       {"KeyR", 'r'},      {"KeyS", 's'},        {"KeyT", 't'},
      {"KeyU", 'u'},       {"KeyV", 'v'},      {"KeyW", 'w'},        {"KeyX", 'x'},
      {"KeyY", 'y'},       {"KeyZ", 'z'},      {"Digit1", '1'},      {"Digit2", '2'},
      {"Digit3", '3'},     {"Digit4", '4'},    {"Digit5", '5'},      {"Digit6", '6'},
      {"Digit7", '7'},     {"Digit8", '8'},    {"Digit9", '9'},      {"Digit0", '0'},
      {"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},      {"Backquote", '`'},
      {"Comma", ','},      {"Period", '.'},    {"Slash", '/'},       {"Space", ' '},
  };
  for (const auto& [code, c] : keys) {
    // The one-character string makes Typed send the text as well as the key. The cast keeps the
    // character's value from being negative where char is signed.
    EXPECT_EQ(Typed(code, std::string(1, c)),
              Describe(PcKeyForChar(static_cast<unsigned char>(c)).value()))
        << code;
  }
}

// The expected entries come from the script names, so a browser key and the same key in a script
// must agree. These key values are longer than one character, so Typed sends no text and the entry
// has to come from KeyDown alone.
TEST(BrowserKeys, EveryKeyWithoutACharacterEntersItsPcEntry) {
  // Code, KeyboardEvent.key, the PC key's name in scripts.
  struct Case {
    const char* code;
    const char* key;
    // Differs from the browser's name for some keys: "Escape" is "Esc", "ArrowLeft" is "Left" and
    // "PageDown" is "PgDn".
    const char* name;
  };
  for (const Case& c : {
           Case{"Enter", "Enter", "Enter"},
           Case{"Escape", "Escape", "Esc"},
           Case{"Backspace", "Backspace", "Backspace"},
           Case{"Tab", "Tab", "Tab"},
           Case{"ArrowLeft", "ArrowLeft", "Left"},
           Case{"ArrowRight", "ArrowRight", "Right"},
           Case{"ArrowUp", "ArrowUp", "Up"},
           Case{"ArrowDown", "ArrowDown", "Down"},
           Case{"Home", "Home", "Home"},
           Case{"End", "End", "End"},
           Case{"PageUp", "PageUp", "PgUp"},
           Case{"PageDown", "PageDown", "PgDn"},
           Case{"Insert", "Insert", "Insert"},
           Case{"Delete", "Delete", "Delete"},
           Case{"F1", "F1", "F1"},
           Case{"F2", "F2", "F2"},
           Case{"F3", "F3", "F3"},
           Case{"F4", "F4", "F4"},
           Case{"F5", "F5", "F5"},
           Case{"F6", "F6", "F6"},
           Case{"F7", "F7", "F7"},
           Case{"F8", "F8", "F8"},
           Case{"F9", "F9", "F9"},
           Case{"F10", "F10", "F10"},
           Case{"F11", "F11", "F11"},
           Case{"F12", "F12", "F12"},
       }) {
    EXPECT_EQ(Typed(c.code, c.key), NamedEntry(c.name)) << c.code;
  }
}

// These cases spell out the result, since the character table and the script names cannot express
// them: it depends on the modifiers, on a layout other than the US one, or on a code that matches
// no key.
TEST(BrowserKeys, TheNumpadModifiersAndNamesNoPcKeyHas) {
  struct Case {
    const char* name;
    const char* code;
    const char* key;
    uint16_t mods;
    // The character code in decimal, a slash and the scan code in hexadecimal, or an action's
    // name, or empty when nothing is to be entered. Codes above 127 are CP437, so "é" is 130 and
    // "ü" is 129.
    const char* want;
  };
  for (const Case& c : {
           // The character code follows the key value while the scan code follows the physical
           // key. Numpad7 gives 55/47 for "7" and 0/47 for "Home"; KeyQ with Ctrl on a layout that
           // has "a" there gives 1/10, Ctrl+A's code with Q's scan code. Where the code names no
           // key of the US keyboard, the text still arrives with scan code 00. AltGr wins over
           // Ctrl and Alt reported beside it, so "é" is entered as text, while "€" gives nothing
           // because CP437 lacks it.
           Case{"keypad digit with NumLock", "Numpad7", "7", kBrowserNumLock, "55/47"},
           Case{"keypad digit without: Home", "Numpad7", "Home", 0, "0/47"},
           Case{"keypad Enter", "NumpadEnter", "Enter", 0, "13/1C"},
           Case{"keypad operator", "NumpadAdd", "+", kBrowserNumLock, "43/4E"},
           Case{"keypad period, Delete", "NumpadDecimal", "Delete", 0, "0/53"},
           Case{"Shift: the layout's shifted text", "KeyA", "A", kBrowserShift, "65/1E"},
           Case{"Ctrl+letter is its control code", "KeyC", "c", kBrowserCtrl, "3/2E"},
           Case{"Ctrl+letter from the layout's letter", "KeyQ", "a", kBrowserCtrl, "1/10"},
           Case{"Alt+letter", "KeyX", "x", kBrowserAlt, "0/2D"},
           Case{"AltGr text goes through", "KeyQ", "@", kBrowserAltGraph, "64/10"},
           Case{"AltGr reported as Ctrl+Alt as well", "KeyE", "€",
                kBrowserAltGraph | kBrowserCtrl | kBrowserAlt, ""},
           Case{"AltGr with Ctrl and Alt, a CP437 character", "Digit2", "é",
                kBrowserAltGraph | kBrowserCtrl | kBrowserAlt, "130/03"},
           Case{"Ctrl+Pause is the break", "Pause", "Cancel", kBrowserCtrl, "break"},
           Case{"Ctrl+ScrollLock too", "ScrollLock", "ScrollLock", kBrowserCtrl, "break"},
           Case{"Alt+Enter is the host's", "Enter", "Enter", kBrowserAlt, "toggle"},
           Case{"the ISO key beside left Shift", "IntlBackslash", "<", 0, "60/56"},
           Case{"a layout's text on a key the US keyboard has", "Semicolon", "ö", 0, "148/27"},
           Case{"the yen key: its text without a scan code", "IntlYen", "¥", 0, "157/00"},
           Case{"a name no browser gives", "Keya", "a", 0, "97/00"},
           Case{"no code at all (an input method)", "", "ü", 0, "129/00"},
           Case{"a lone modifier", "ShiftLeft", "Shift", kBrowserShift, ""},
       }) {
    EXPECT_EQ(Typed(c.code, c.key, c.mods), c.want) << c.name;
  }
}

// The names are a sample from each group of keys. Two names sharing a usage would make two
// physical keys indistinguishable to the keyboard rules.
TEST(BrowserKeys, EachNameHasItsOwnUsageButTheOldLogoKeyNames) {
  const std::vector<std::string> names = {"KeyA",
                                          "KeyZ",
                                          "Digit1",
                                          "Digit0",
                                          "Enter",
                                          "Escape",
                                          "Backspace",
                                          "Tab",
                                          "Space",
                                          "Minus",
                                          "Equal",
                                          "BracketLeft",
                                          "BracketRight",
                                          "Backslash",
                                          "Semicolon",
                                          "Quote",
                                          "Backquote",
                                          "Comma",
                                          "Period",
                                          "Slash",
                                          "CapsLock",
                                          "IntlBackslash",
                                          "ContextMenu",
                                          "IntlYen",
                                          "F1",
                                          "F12",
                                          "F13",
                                          "PrintScreen",
                                          "ScrollLock",
                                          "Pause",
                                          "Insert",
                                          "Home",
                                          "PageUp",
                                          "Delete",
                                          "End",
                                          "PageDown",
                                          "ArrowRight",
                                          "ArrowLeft",
                                          "ArrowDown",
                                          "ArrowUp",
                                          "NumLock",
                                          "NumpadDivide",
                                          "NumpadMultiply",
                                          "NumpadSubtract",
                                          "NumpadAdd",
                                          "NumpadEnter",
                                          "Numpad1",
                                          "Numpad0",
                                          "NumpadDecimal",
                                          "ControlLeft",
                                          "ShiftLeft",
                                          "AltLeft",
                                          "MetaLeft",
                                          "ControlRight",
                                          "ShiftRight",
                                          "AltRight",
                                          "MetaRight"};
  // Collects the usages met so far; insert reports false for one already there, which catches a
  // duplicate against any earlier name.
  std::set<uint16_t> usages;
  for (const std::string& name : names) {
    const uint16_t usage = HidUsageForCode(name);
    EXPECT_NE(usage, hid::kNone) << name;
    EXPECT_TRUE(usages.insert(usage).second) << name << " has another name's usage";
  }
  // The old names are compared here and kept out of the list above, where their shared usages
  // would count as duplicates.
  EXPECT_EQ(HidUsageForCode("OSLeft"), HidUsageForCode("MetaLeft"));
  EXPECT_EQ(HidUsageForCode("OSRight"), HidUsageForCode("MetaRight"));
  // Names match whole and with their case: "keya" and "KEYA" are not "KeyA", and the bare prefixes
  // "Key" and "Numpad" name nothing. The empty code must give no usage too, as that is what an
  // input method sends.
  for (const char* unknown : {"", "keya", "KEYA", "Key", "Fn", "F25", "AudioVolumeUp", "Numpad"}) {
    EXPECT_EQ(HidUsageForCode(unknown), hid::kNone) << unknown;
  }
}

// A phone's soft keyboard may send Backspace and Enter without a physical key's code; only
// then does the key value name the key.
TEST(BrowserKeys, WithoutACodeTheKeyValueNamesTheKeysASoftKeyboardSends) {
  BrowserKeys keys;
  // A character such as "a" gets no usage, because without a code the physical key is unknown; it
  // can still be entered through its text.
  for (const auto& [key, usage] :
       {std::pair{"Backspace", hid::kBackspace}, std::pair{"Enter", hid::kEnter},
        std::pair{"Tab", hid::kTab}, std::pair{"Escape", hid::kEscape}, std::pair{"a", hid::kNone},
        std::pair{"Unidentified", hid::kNone}}) {
    EXPECT_EQ(keys.Event("", key, 0, true).usage, usage) << key;
  }
  // A code that is present wins over the key value, even when that value names one of the keys
  // above.
  EXPECT_EQ(keys.Event("KeyA", "Enter", 0, true).usage, hid::kA);
}

// The browser's modifier bits say that Ctrl is held but not on which side, so Event remembers the
// sides from the modifier keys' own events. The steps share one BrowserKeys and build on each
// other, so their order matters.
TEST(BrowserKeys, AModifierIsOnTheSideSeenGoingDownElseTheLeft) {
  BrowserKeys keys;
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserCtrl, true).mods, kModLeftCtrl);
  // Called for what it leaves behind: the right side is now remembered as down, and the next KeyA
  // reports it in place of the default left.
  keys.Event("ControlRight", "Control", kBrowserCtrl, true);
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserCtrl, true).mods, kModRightCtrl);
  keys.Event("ControlLeft", "Control", kBrowserCtrl, true);
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserCtrl, true).mods, kModCtrl);
  // The browser still reports Ctrl after this key-up because the left key is down, so the release
  // must take away the right side alone.
  keys.Event("ControlRight", "Control", kBrowserCtrl, false);
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserCtrl, true).mods, kModLeftCtrl);
  // A key seen down but no longer reported held (its key-up went elsewhere) is not held.
  keys.Event("AltRight", "Alt", kBrowserAlt, true);
  EXPECT_EQ(keys.Event("KeyA", "a", 0, true).mods, 0);
  // The event without Alt hid the remembered side but did not erase it, so Alt comes back as the
  // right one.
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserAlt, true).mods, kModRightAlt);
  // Forgets the remembered sides, since key-ups may go elsewhere while the page lacks the focus.
  // The next Alt therefore falls back to the left, as does Shift, whose key was never seen.
  keys.FocusLost();
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserAlt | kBrowserShift, true).mods,
            kModLeftAlt | kModLeftShift);
  // Meta follows the same default to the left side, while NumLock and CapsLock are states without
  // a side and are carried straight over.
  EXPECT_EQ(keys.Event("KeyA", "a", kBrowserMeta | kBrowserNumLock | kBrowserCapsLock, true).mods,
            kModLeftGui | kModNumLock | kModCapsLock);
}

}  // namespace
