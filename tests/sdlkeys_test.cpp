// Tests of the window host's keyboard: SDL key and text events as BIOS buffer entries, and the
// code page 437 table and UTF-8 decoder under them.
#include "platform/host/sdlkeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/cp437.h"

namespace {

// ---- Code page 437 and UTF-8 ------------------------------------------------------------

TEST(Cp437, TypeableCharactersAndTheirCodes) {
  // Each row pairs a character with the code expected for it. The rows sit at the edges where
  // ranges start and stop, such as 31 and 32, 126 and 127, or 0x9F and 0xA0, and add characters
  // that must have no code.
  struct Case {
    char32_t c;
    int code;  // -1: nothing
  };
  // Some rows guard against shortcuts in the lookup. 0x100000C7 has the low 16 bits of Ç (U+00C7),
  // so a lookup that cut its argument down to 16 bits would answer 128 instead of nothing.
  // 0x110000 is the first value past Unicode's last character.
  for (const Case& c : {
           Case{0, -1},        Case{'\r', -1},       Case{31, -1},     Case{' ', 32},
           Case{'~', 126},     Case{127, -1},        Case{0x80, -1},   Case{0x9F, -1},
           Case{U'Ç', 128},    Case{U'ü', 129},      Case{U'é', 130},  Case{U'Å', 143},
           Case{U'É', 144},    Case{U'¥', 157},      Case{U'₧', 158},  Case{U'ƒ', 159},
           Case{U'á', 160},    Case{U'»', 175},      Case{U'░', 176},  Case{U'│', 179},
           Case{U'╬', 206},    Case{U'█', 219},      Case{U'▀', 223},  Case{U'α', 224},
           Case{U'ß', 225},    Case{U'µ', 230},      Case{U'∩', 239},  Case{U'≡', 240},
           Case{U'■', 254},    Case{0x00A0, 255},    Case{U'€', -1},   Case{U'ą', -1},
           Case{U'☺', -1},     Case{U'⌂', -1},       Case{0xFFFD, -1}, Case{0x1F600, -1},
           Case{0x110000, -1}, Case{0x100000C7, -1},
       }) {
    const std::optional<uint8_t> got = Cp437FromUnicode(c.c);
    // An empty result becomes -1, which no uint8_t can hold, so "no code" cannot be confused with
    // a real one. The cast makes the message print the character as a number.
    EXPECT_EQ(got ? *got : -1, c.code) << "U+" << std::hex << static_cast<uint32_t>(c.c);
  }
}

// Turns the lookup around: it records which character produced each code, then checks that the
// recorded codes are exactly 32 to 126 and 128 to 255.
TEST(Cp437, EveryCodeComesFromExactlyOneCharacter) {
  // A slip in the table (a character twice, a wrong one) leaves a code without its character
  // or gives one code two.
  std::map<int, char32_t> seen;
  // The scan stops at U+FFFF, so a mapping from a character above that would not be noticed here.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (const std::optional<uint8_t> code = Cp437FromUnicode(c)) {
      // emplace refuses a code that is already present, so its second member is false for a
      // duplicate. The message is built only on failure, when the entry exists, so seen[*code]
      // reads the earlier character and inserts nothing.
      EXPECT_TRUE(seen.emplace(*code, c).second)
          << "code " << int{*code} << " from U+" << std::hex << static_cast<uint32_t>(c)
          << " and U+" << static_cast<uint32_t>(seen[*code]);
    }
  }
  // 95 codes for 32 to 126 and 128 codes for 128 to 255. Together with the loop below this also
  // rules out codes under 32: 223 entries are all used up by the codes the loop requires.
  EXPECT_EQ(seen.size(), 95u + 128u);
  for (int code = 32; code <= 255; ++code) EXPECT_EQ(seen.count(code), code == 127 ? 0u : 1u);
}

// Copies the decoder's vector into a u32string so that results can be compared directly with U""
// literals.
std::u32string Decoded(std::string_view bytes) {
  const std::vector<char32_t> characters = DecodeUtf8(bytes);
  return {characters.begin(), characters.end()};
}

// The number of replacement characters matters as much as their presence. A truncated but so far
// valid prefix collapses into one, as E2 82 does, while a byte that cannot continue the sequence
// ends it and is then looked at afresh.
TEST(Utf8, DecodesGoodTextAndReplacesEachBrokenSequence) {
  constexpr char32_t R = 0xFFFD;
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string want;
  };
  // In E0 80 AF the 80 is not allowed after E0, so three bytes give three replacements. In E2 C3
  // A9 the C3 ends the broken sequence but starts a new one, giving one replacement and then é.
  // The explicit length keeps the NUL inside its string, and the split literal stops the hex
  // escape from swallowing the A.
  for (const Case& c : {
           Case{"ASCII", "Az~", U"Az~"},
           Case{"NUL inside", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
           Case{"two, three and four bytes", "é€😀", U"é€😀"},
           Case{"the ends of each length", "\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
                U"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
           Case{"lone continuation", "a\x80z", {'a', R, 'z'}},
           Case{"bytes never used", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
           Case{"overlong slash", "\xC0\xAF", {R, R}},
           Case{"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
           Case{"surrogate", "\xED\xA0\x80", {R, R, R}},
           Case{"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
           Case{"truncated at the end", "a\xC3", {'a', R}},
           Case{"truncated three-byte", "\xE2\x82", {R}},
           Case{"truncated four-byte, then ASCII",
                "\xF0\x9F\x98"
                "A",
                {R, 'A'}},
           Case{"lead byte breaks a sequence", "\xE2\xC3\xA9", {R, U'é'}},
       }) {
    EXPECT_EQ(Decoded(c.bytes), c.want) << c.name;
  }
}

TEST(Utf8, ReadsNothingPastTheEndOfTheView) {
  // The bytes after the view would complete the sequence.
  const std::string euro = "\xE2\x82\xAC";
  // Only E2 82 is in view, so one replacement is due. A decoder that trusted the lead byte's
  // length would read the AC behind the view and return the euro sign.
  EXPECT_EQ(Decoded(std::string_view(euro).substr(0, 2)), U"\uFFFD");
  // An empty view yields no characters at all, not a replacement.
  EXPECT_EQ(Decoded(std::string_view(euro).substr(0, 0)), U"");
}

// ---- The keyboard ----------------------------------------------------------------------

// A key as SDL reports it: the physical key, the layout's key code and the modifiers.
SDL_Keysym Keysym(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  // Value initialization zeroes the fields that are not set below, so no test depends on leftover
  // memory.
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}
// A character key whose layout gives it Sym.
SDL_Keysym C(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = 0) {
  return Keysym(scancode, sym, mod);
}
// A key without a character: its key code is SDL's one for the scancode.
SDL_Keysym K(SDL_Scancode scancode, uint16_t mod = 0) {
  // SDL builds this key code by setting bit 30 on the scancode, which keeps it clear of the values
  // used for characters.
  return Keysym(scancode, SDL_SCANCODE_TO_KEYCODE(scancode), mod);
}

// One event of a window's event loop.
struct Event {
  // The type decides which of the other fields count: key for kDown, kRepeat and kUp, text for
  // kText, and neither for kFocusLost.
  enum Type { kDown, kRepeat, kUp, kText, kFocusLost } type;
  SDL_Keysym key{};
  std::string text;
};
Event Down(SDL_Keysym key) {
  return {Event::kDown, key, {}};
}
Event Repeat(SDL_Keysym key) {
  return {Event::kRepeat, key, {}};
}
Event Up(SDL_Keysym key) {
  return {Event::kUp, key, {}};
}
Event Text(std::string text) {
  return {Event::kText, {}, std::move(text)};
}
Event FocusLost() {
  return {Event::kFocusLost, {}, {}};
}

// Turns an action into the short form the tables use. Break and toggle carry no code, so only kKey
// leaves the switch and reaches the formatting.
std::string Describe(const KeyAction& action) {
  switch (action.kind) {
    case KeyAction::Kind::kBreak:
      return "break";
    case KeyAction::Kind::kToggleFullscreen:
      return "toggle";
    case KeyAction::Kind::kKey:
      break;
  }
  char text[16];
  // The scan code is padded to two hex digits while the character code is plain decimal: code 97
  // with scan 0x1E becomes "97/1E", and code 0 with scan 3 becomes "0/03".
  std::snprintf(text, sizeof text, "%d/%02X", action.key.code, action.key.scan);
  return text;
}

// Everything a fresh keyboard asks for over Events, as "code/scan" (code in decimal, scan in
// hex), "break" and "toggle", separated by spaces.
std::string Entries(const std::vector<Event>& events) {
  // A new keyboard for each call keeps held keys, modifiers and pending text of one sequence from
  // leaking into the next.
  PcKeyboard keyboard;
  std::string out;
  // Appends actions in the order they were returned, with a space before each one except the first
  // of the whole sequence. An empty list leaves the output untouched.
  auto add = [&](const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions) out += (out.empty() ? "" : " ") + Describe(action);
  };
  for (const Event& e : events) {
    switch (e.type) {
      case Event::kDown:
        // Character and key entries can come from either call: a key without a character enters
        // here at once, while a plain character key returns nothing until its text arrives.
        add(keyboard.KeyDown(e.key, false));
        break;
      case Event::kRepeat:
        add(keyboard.KeyDown(e.key, true));
        break;
      case Event::kUp:
        // A release returns no actions. It matters only through the state it changes, such as a
        // Ctrl that no longer holds back text.
        keyboard.KeyUp(e.key);
        break;
      case Event::kText:
        add(keyboard.TextInput(e.text));
        break;
      case Event::kFocusLost:
        // Returns nothing either; its effect shows in what later repeats and text are allowed to
        // enter.
        keyboard.FocusLost();
        break;
    }
  }
  return out;
}

// A named sequence of events and everything it must enter.
struct Sequence {
  const char* name;
  std::vector<Event> events;
  std::string want;
};

// Runs each sequence on its own keyboard. EXPECT_EQ does not stop at a failure, so one run reports
// all the broken rows by name.
void ExpectAll(const std::vector<Sequence>& cases) {
  for (const Sequence& c : cases) EXPECT_EQ(Entries(c.events), c.want) << c.name;
}

// The Alt constants are not interchangeable. Left Alt suppresses a character key's text, while
// right Alt is AltGr on many layouts and must let the text through.
constexpr uint16_t kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT;
constexpr uint16_t kAltGr = KMOD_RALT, kCaps = KMOD_CAPS, kNum = KMOD_NUM;

// Key-down remembers the scan code and the next text supplies the character. The first character
// of the text uses up that scan code, so "éa" from the E key gives 130/12 and then 97/00, and text
// with no key behind it has scan 00.
TEST(PcKeyboard, TypingTakesTheCharacterFromTheTextAndTheScanCodeFromTheKey) {
  // Characters outside the code page and control characters in text are dropped. The euro row also
  // checks that the dropped text leaves nothing behind: the following a gets its own scan 1E, not
  // the 12 of the E key. A dead key enters nothing, and the later é takes the scan code of the key
  // that completed it.
  ExpectAll({
      {"a", {Down(C(SDL_SCANCODE_A, 'a')), Text("a")}, "97/1E"},
      {"Shift+a", {Down(C(SDL_SCANCODE_A, 'a', kShift)), Text("A")}, "65/1E"},
      {"Caps a", {Down(C(SDL_SCANCODE_A, 'a', kCaps)), Text("A")}, "65/1E"},
      {"Caps Shift+a", {Down(C(SDL_SCANCODE_A, 'a', kCaps | kShift)), Text("a")}, "97/1E"},
      {"1", {Down(C(SDL_SCANCODE_1, '1')), Text("1")}, "49/02"},
      {"Shift+1", {Down(C(SDL_SCANCODE_1, '1', kShift)), Text("!")}, "33/02"},
      {"0 =",
       {Down(C(SDL_SCANCODE_0, '0')), Text("0"), Down(C(SDL_SCANCODE_EQUALS, '=')), Text("=")},
       "48/0B 61/0D"},
      {"q ]",
       {Down(C(SDL_SCANCODE_Q, 'q')), Text("q"), Down(C(SDL_SCANCODE_RIGHTBRACKET, ']')),
        Text("]")},
       "113/10 93/1B"},
      {"Shift+' `",
       {Down(C(SDL_SCANCODE_APOSTROPHE, '\'', kShift)), Text("\""),
        Down(C(SDL_SCANCODE_GRAVE, '`')), Text("`")},
       "34/28 96/29"},
      {"\\ z /",
       {Down(C(SDL_SCANCODE_BACKSLASH, '\\')), Text("\\"), Down(C(SDL_SCANCODE_Z, 'z')), Text("z"),
        Down(C(SDL_SCANCODE_SLASH, '/')), Text("/")},
       "92/2B 122/2C 47/35"},
      {"space", {Down(C(SDL_SCANCODE_SPACE, ' ')), Text(" ")}, "32/39"},
      {"Shift+space", {Down(C(SDL_SCANCODE_SPACE, ' ', kShift)), Text(" ")}, "32/39"},
      {"ISO keys: # beside Enter, < beside Shift",
       {Down(C(SDL_SCANCODE_NONUSHASH, '#')), Text("#"), Down(C(SDL_SCANCODE_NONUSBACKSLASH, '<')),
        Text("<")},
       "35/2B 60/56"},
      {"French é on the 2 key", {Down(C(SDL_SCANCODE_2, 0xE9)), Text("é")}, "130/03"},
      {"German ü on the [ key", {Down(C(SDL_SCANCODE_LEFTBRACKET, 0xFC)), Text("ü")}, "129/1A"},
      {"French a on the Q key", {Down(C(SDL_SCANCODE_Q, 'a')), Text("a")}, "97/10"},
      {"AltGr+E's € (not in the code page), then a",
       {Down(C(SDL_SCANCODE_E, 'e', kAltGr)), Text("€"), Down(C(SDL_SCANCODE_A, 'a')), Text("a")},
       "97/1E"},
      {"Polish ą", {Down(C(SDL_SCANCODE_A, 'a', kAltGr)), Text("ą")}, ""},
      {"AltGr+Q's @ goes through", {Down(C(SDL_SCANCODE_Q, 'q', kAltGr)), Text("@")}, "64/10"},
      {"AltGr+7's {", {Down(C(SDL_SCANCODE_7, '7', kAltGr)), Text("{")}, "123/08"},
      {"dead key alone",
       {Down(C(SDL_SCANCODE_EQUALS, 0xB4)), Up(C(SDL_SCANCODE_EQUALS, 0xB4))},
       ""},
      {"dead key, then e",
       {Down(C(SDL_SCANCODE_EQUALS, 0xB4)), Up(C(SDL_SCANCODE_EQUALS, 0xB4)),
        Down(C(SDL_SCANCODE_E, 'e')), Text("é")},
       "130/12"},
      {"input method text", {Text("é"), Text("ab")}, "130/00 97/00 98/00"},
      {"text after the key's own",
       {Down(C(SDL_SCANCODE_A, 'a')), Text("a"), Text("é")},
       "97/1E 130/00"},
      {"two characters from one key", {Down(C(SDL_SCANCODE_E, 'e')), Text("éa")}, "130/12 97/00"},
      {"a control character in text", {Down(C(SDL_SCANCODE_A, 'a')), Text("\t")}, ""},
      {"auto-repeat",
       {Down(C(SDL_SCANCODE_A, 'a')), Text("a"), Repeat(C(SDL_SCANCODE_A, 'a')), Text("a")},
       "97/1E 97/1E"},
      {"a key the US keyboard lacks", {Down(K(SDL_SCANCODE_INTERNATIONAL3)), Text("¥")}, "157/00"},
  });
}

// No text events are sent here, so an entry must come from the key-down alone.
TEST(PcKeyboard, KeysWithoutACharacterAndTheirShiftCtrlAltEntries) {
  struct Row {
    SDL_Scancode key;
    // The four columns share one type, which lets the modifier table below select a column with a
    // pointer to member.
    const char *plain, *shift, *ctrl, *alt;  // "" for nothing
  };
  const Row rows[] = {
      {SDL_SCANCODE_F1, "0/3B", "0/54", "0/5E", "0/68"},
      {SDL_SCANCODE_F2, "0/3C", "0/55", "0/5F", "0/69"},
      {SDL_SCANCODE_F3, "0/3D", "0/56", "0/60", "0/6A"},
      {SDL_SCANCODE_F4, "0/3E", "0/57", "0/61", "0/6B"},
      {SDL_SCANCODE_F5, "0/3F", "0/58", "0/62", "0/6C"},
      {SDL_SCANCODE_F6, "0/40", "0/59", "0/63", "0/6D"},
      {SDL_SCANCODE_F7, "0/41", "0/5A", "0/64", "0/6E"},
      {SDL_SCANCODE_F8, "0/42", "0/5B", "0/65", "0/6F"},
      {SDL_SCANCODE_F9, "0/43", "0/5C", "0/66", "0/70"},
      {SDL_SCANCODE_F10, "0/44", "0/5D", "0/67", "0/71"},
      {SDL_SCANCODE_F11, "0/85", "0/87", "0/89", "0/8B"},
      {SDL_SCANCODE_F12, "0/86", "0/88", "0/8A", "0/8C"},
      {SDL_SCANCODE_HOME, "0/47", "0/47", "0/77", ""},
      {SDL_SCANCODE_UP, "0/48", "0/48", "", ""},
      {SDL_SCANCODE_PAGEUP, "0/49", "0/49", "0/84", ""},
      {SDL_SCANCODE_LEFT, "0/4B", "0/4B", "0/73", ""},
      {SDL_SCANCODE_RIGHT, "0/4D", "0/4D", "0/74", ""},
      {SDL_SCANCODE_END, "0/4F", "0/4F", "0/75", ""},
      {SDL_SCANCODE_DOWN, "0/50", "0/50", "", ""},
      {SDL_SCANCODE_PAGEDOWN, "0/51", "0/51", "0/76", ""},
      {SDL_SCANCODE_INSERT, "0/52", "0/52", "", ""},
      {SDL_SCANCODE_DELETE, "0/53", "0/53", "", ""},
      {SDL_SCANCODE_RETURN, "13/1C", "13/1C", "10/1C", "toggle"},
      {SDL_SCANCODE_KP_ENTER, "13/1C", "13/1C", "10/1C", "toggle"},
      {SDL_SCANCODE_ESCAPE, "27/01", "27/01", "27/01", ""},
      {SDL_SCANCODE_BACKSPACE, "8/0E", "8/0E", "127/0E", ""},
      {SDL_SCANCODE_TAB, "9/0F", "0/0F", "", ""},
      {SDL_SCANCODE_PRINTSCREEN, "", "", "0/72", ""},
  };
  // Either key of each modifier; NumLock changes nothing here. Alt wins over Ctrl, Ctrl over
  // Shift.
  struct Modifier {
    // The modifier state to send, and the column of Row that holds its expected entry.
    uint16_t mod;
    const char* Row::*want;
  };
  // The combined rows pin down the precedence. For F1, right Ctrl with Shift must give the Ctrl
  // entry 0/5E and not 0/54, and right Alt with Ctrl must give 0/68. Here right Alt counts as Alt,
  // since these keys have no text to let through.
  const Modifier modifiers[] = {
      {0, &Row::plain},
      {KMOD_LSHIFT, &Row::shift},
      {KMOD_RSHIFT, &Row::shift},
      {KMOD_LCTRL, &Row::ctrl},
      {KMOD_RCTRL | KMOD_SHIFT, &Row::ctrl},
      {KMOD_LALT, &Row::alt},
      {KMOD_RALT | KMOD_CTRL, &Row::alt},
  };
  for (const Row& row : rows) {
    for (const Modifier& m : modifiers) {
      // Both list elements must have the same type for the loop to deduce it, hence the explicit
      // uint16_t zero.
      for (const uint16_t num : {uint16_t{0}, kNum}) {
        // The | promotes its operands to int, so the result is cast back to the width of the
        // modifier field.
        const SDL_Keysym key = K(row.key, static_cast<uint16_t>(m.mod | num));
        // m.want is evaluated first and then picks the column of row. The comparison is by
        // content, and "" demands that nothing was entered.
        EXPECT_EQ(Entries({Down(key)}), row.*m.want)
            << SDL_GetScancodeName(row.key) << " mod " << std::hex << key.mod;
      }
    }
  }
}

// NumLock and Shift cancel each other out: the digit is entered when exactly one of them is on,
// the cursor key when both or neither are. Ctrl overrides NumLock and selects the third column.
TEST(PcKeyboard, KeypadDigitsWithNumLockCursorKeysWithout) {
  struct Row {
    SDL_Scancode key;
    const char* text;  // what the desktop types with NumLock
    const char *digit, *cursor, *ctrl;
  };
  // The digit's character comes from the text and not from the key, so the same KP_PERIOD gives
  // 46/53 or 44/53 depending on what the layout types. The 5 has no cursor or Ctrl meaning, so its
  // other columns are empty.
  const Row rows[] = {
      {SDL_SCANCODE_KP_7, "7", "55/47", "0/47", "0/77"},
      {SDL_SCANCODE_KP_8, "8", "56/48", "0/48", ""},
      {SDL_SCANCODE_KP_9, "9", "57/49", "0/49", "0/84"},
      {SDL_SCANCODE_KP_4, "4", "52/4B", "0/4B", "0/73"},
      {SDL_SCANCODE_KP_5, "5", "53/4C", "", ""},
      {SDL_SCANCODE_KP_6, "6", "54/4D", "0/4D", "0/74"},
      {SDL_SCANCODE_KP_1, "1", "49/4F", "0/4F", "0/75"},
      {SDL_SCANCODE_KP_2, "2", "50/50", "0/50", ""},
      {SDL_SCANCODE_KP_3, "3", "51/51", "0/51", "0/76"},
      {SDL_SCANCODE_KP_0, "0", "48/52", "0/52", ""},
      {SDL_SCANCODE_KP_PERIOD, ".", "46/53", "0/53", ""},
      {SDL_SCANCODE_KP_PERIOD, ",", "44/53", "0/53", ""},  // a German layout's decimal comma
  };
  // The text follows every key-down, as if the desktop always typed the digit: only the digit
  // states may take it.
  struct State {
    uint16_t mod;
    const char* Row::*want;
  };
  // KP_7 as an example: NumLock alone or Shift alone gives 55/47, neither or both give 0/47, and
  // Ctrl gives 0/77 with or without NumLock.
  const State states[] = {
      {kNum, &Row::digit},           {kShift, &Row::digit}, {0, &Row::cursor},
      {kNum | kShift, &Row::cursor}, {kCtrl, &Row::ctrl},   {kNum | kCtrl, &Row::ctrl},
  };
  for (const Row& row : rows) {
    for (const State& s : states) {
      // Outside the digit states this also proves that the text is swallowed. If it got through
      // for KP_7 without NumLock, a second entry would follow 0/47.
      EXPECT_EQ(Entries({Down(K(row.key, s.mod)), Text(row.text)}), row.*s.want)
          << SDL_GetScancodeName(row.key) << " " << row.text << " mod " << std::hex << s.mod;
    }
    // Left Alt silences the keypad digits altogether: no digit, no cursor key and no entry from
    // the text.
    EXPECT_EQ(Entries({Down(K(row.key, kNum | kAlt)), Text(row.text)}), "")
        << SDL_GetScancodeName(row.key);
  }
  // The operators do not depend on NumLock; they take their character from the text as the main
  // keys do. Ctrl and left Alt suppress both the key and its text.
  ExpectAll({
      {"keypad / * - +",
       {Down(K(SDL_SCANCODE_KP_DIVIDE)), Text("/"), Down(K(SDL_SCANCODE_KP_MULTIPLY)), Text("*"),
        Down(K(SDL_SCANCODE_KP_MINUS)), Text("-"), Down(K(SDL_SCANCODE_KP_PLUS)), Text("+")},
       "47/35 42/37 45/4A 43/4E"},
      {"Ctrl and Alt with the keypad's operators",
       {Down(K(SDL_SCANCODE_KP_MINUS, kCtrl)), Text("-"), Down(K(SDL_SCANCODE_KP_PLUS, kAlt)),
        Text("+")},
       ""},
  });
}

// With Ctrl the key-down itself makes the entry, so the text that may still follow has to be
// discarded or Ctrl+a would enter 1/1E and then an a as well.
TEST(PcKeyboard, CtrlGivesControlCodesAndDropsTheTextThatStillComes) {
  // A letter's code is its place in the alphabet: a gives 1, m gives 13, z gives 26, whatever
  // Shift and Caps say. The layout chooses the letter but the scan code stays physical, so the
  // French a on the Q key gives 1/10. A layout letter outside a to z, such as ф, falls back on the
  // US letter of the key.
  ExpectAll({
      {"Ctrl+a", {Down(C(SDL_SCANCODE_A, 'a', kCtrl)), Text("a")}, "1/1E"},
      {"Ctrl+z", {Down(C(SDL_SCANCODE_Z, 'z', kCtrl)), Text("z")}, "26/2C"},
      {"right Ctrl+Shift+m",
       {Down(C(SDL_SCANCODE_M, 'm', KMOD_RCTRL | kShift)), Text("M")},
       "13/32"},
      {"Ctrl+Caps a", {Down(C(SDL_SCANCODE_A, 'a', kCtrl | kCaps)), Text("A")}, "1/1E"},
      {"French a on the Q key", {Down(C(SDL_SCANCODE_Q, 'a', kCtrl)), Text("a")}, "1/10"},
      {"Russian ф on the A key", {Down(C(SDL_SCANCODE_A, 0x444, kCtrl)), Text("ф")}, "1/1E"},
      {"Ctrl+[", {Down(C(SDL_SCANCODE_LEFTBRACKET, '[', kCtrl)), Text("[")}, "27/1A"},
      {"Ctrl+\\", {Down(C(SDL_SCANCODE_BACKSLASH, '\\', kCtrl)), Text("\\")}, "28/2B"},
      {"Ctrl+]", {Down(C(SDL_SCANCODE_RIGHTBRACKET, ']', kCtrl)), Text("]")}, "29/1B"},
      {"Ctrl+6", {Down(C(SDL_SCANCODE_6, '6', kCtrl)), Text("6")}, "30/07"},
      {"Ctrl+Shift+-", {Down(C(SDL_SCANCODE_MINUS, '-', kCtrl | kShift)), Text("_")}, "31/0C"},
      {"Ctrl+2", {Down(C(SDL_SCANCODE_2, '2', kCtrl)), Text("2")}, "0/03"},
      {"Ctrl+space", {Down(C(SDL_SCANCODE_SPACE, ' ', kCtrl)), Text(" ")}, "32/39"},
      {"Ctrl+. enters nothing, nor its text",
       {Down(C(SDL_SCANCODE_PERIOD, '.', kCtrl)), Text(".")},
       ""},
      {"Ctrl+1", {Down(C(SDL_SCANCODE_1, '1', kCtrl)), Text("1")}, ""},
      {"Ctrl+<", {Down(C(SDL_SCANCODE_NONUSBACKSLASH, '<', kCtrl)), Text("<")}, ""},
      {"auto-repeat",
       {Down(C(SDL_SCANCODE_C, 'c', kCtrl)), Repeat(C(SDL_SCANCODE_C, 'c', kCtrl))},
       "3/2E 3/2E"},
      {"text while Ctrl is down", {Down(K(SDL_SCANCODE_LCTRL, kCtrl)), Text("x")}, ""},
      {"text once Ctrl is up",
       {Down(K(SDL_SCANCODE_LCTRL, kCtrl)), Up(K(SDL_SCANCODE_LCTRL)), Text("x")},
       "120/00"},
  });
}

// As with Ctrl, the key-down makes the entry and the text is dropped, but the code is 0 and the
// scan code alone names the key.
TEST(PcKeyboard, LeftAltGivesScanCodesOnlyAndDropsTheText) {
  // Here the scan code follows the layout's letter, unlike with Ctrl: the French a on the Q key
  // gives 1E, not 10. The digit row has its own run of scan codes, 1 to 9 as 78 to 80 and then 0
  // as 81 in hex. Space keeps its character, and Alt wins when Ctrl or Shift is held too.
  ExpectAll({
      {"Alt+a", {Down(C(SDL_SCANCODE_A, 'a', kAlt)), Text("a")}, "0/1E"},
      {"Alt+Shift+z", {Down(C(SDL_SCANCODE_Z, 'z', kAlt | kShift)), Text("Z")}, "0/2C"},
      {"Alt+Ctrl+q", {Down(C(SDL_SCANCODE_Q, 'q', kAlt | kCtrl))}, "0/10"},
      {"French a on the Q key names a", {Down(C(SDL_SCANCODE_Q, 'a', kAlt)), Text("a")}, "0/1E"},
      {"Alt+1", {Down(C(SDL_SCANCODE_1, '1', kAlt)), Text("1")}, "0/78"},
      {"Alt+9", {Down(C(SDL_SCANCODE_9, '9', kAlt)), Text("9")}, "0/80"},
      {"Alt+0", {Down(C(SDL_SCANCODE_0, '0', kAlt)), Text("0")}, "0/81"},
      {"Alt+-", {Down(C(SDL_SCANCODE_MINUS, '-', kAlt)), Text("-")}, "0/82"},
      {"Alt+=", {Down(C(SDL_SCANCODE_EQUALS, '=', kAlt)), Text("=")}, "0/83"},
      {"Alt+space", {Down(C(SDL_SCANCODE_SPACE, ' ', kAlt)), Text(" ")}, "32/39"},
      {"Alt+[", {Down(C(SDL_SCANCODE_LEFTBRACKET, '[', kAlt)), Text("[")}, ""},
      {"text while Alt is down", {Down(K(SDL_SCANCODE_LALT, kAlt)), Text("x")}, ""},
      {"right Alt lets the text through",
       {Down(C(SDL_SCANCODE_A, 'a', kAltGr)), Text("a")},
       "97/1E"},
  });
}

// Break and the fullscreen toggle happen once per press, since a held Alt+Enter would otherwise
// flip the window back and forth. Ordinary keys such as the cursor keys do enter again on each
// repeat.
TEST(PcKeyboard, BreakFullscreenModifiersAndRepeat) {
  // A modifier pressed between a key and its text must not replace the remembered key, so the a
  // keeps scan 1E. The scancodes -1 and SDL_NUM_SCANCODES lie just outside SDL's range on either
  // side and must be ignored like the keys a PC lacks.
  ExpectAll({
      {"Ctrl+Pause",
       {Down(K(SDL_SCANCODE_PAUSE, kCtrl)), Repeat(K(SDL_SCANCODE_PAUSE, kCtrl))},
       "break"},
      {"right Ctrl+ScrollLock", {Down(K(SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL))}, "break"},
      {"Pause and ScrollLock alone",
       {Down(K(SDL_SCANCODE_PAUSE)), Down(K(SDL_SCANCODE_SCROLLLOCK)), Text("x")},
       ""},
      {"Alt+Enter, held",
       {Down(K(SDL_SCANCODE_RETURN, kAlt)), Repeat(K(SDL_SCANCODE_RETURN, kAlt))},
       "toggle"},
      {"lone modifiers and locks",
       {Down(K(SDL_SCANCODE_LSHIFT, kShift)), Down(K(SDL_SCANCODE_RSHIFT, KMOD_SHIFT)),
        Down(K(SDL_SCANCODE_RCTRL, KMOD_RCTRL)), Down(K(SDL_SCANCODE_RALT, kAltGr)),
        Down(K(SDL_SCANCODE_LGUI, KMOD_LGUI)), Down(K(SDL_SCANCODE_CAPSLOCK, kCaps)),
        Down(K(SDL_SCANCODE_NUMLOCKCLEAR, kNum))},
       ""},
      {"a modifier between a key and its text",
       {Down(C(SDL_SCANCODE_A, 'a')), Down(K(SDL_SCANCODE_LSHIFT, kShift)), Text("a")},
       "97/1E"},
      {"keys SDL knows and the PC lacks",
       {Down(K(SDL_SCANCODE_APPLICATION)), Down(K(SDL_SCANCODE_F13)),
        Down(K(SDL_SCANCODE_VOLUMEUP)), Down(K(static_cast<SDL_Scancode>(-1))),
        Down(K(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)))},
       ""},
      {"auto-repeat of a cursor key",
       {Down(K(SDL_SCANCODE_LEFT)), Repeat(K(SDL_SCANCODE_LEFT)), Repeat(K(SDL_SCANCODE_LEFT))},
       "0/4B 0/4B 0/4B"},
  });
}

// A repeat counts only if its key went down since the last focus loss and has not gone up. Without
// that rule, a key held while switching windows would go on typing on return.
TEST(PcKeyboard, NothingComesFromAKeyThatWasDownWhenFocusWent) {
  // In the last row x is dropped as text still owed to the key pressed before focus went, and é
  // then enters. That shows both that the loss swallows a single late text and that Ctrl is no
  // longer taken as held, although no key-up for it was seen. A fresh key-down, as with b, takes
  // its text at once.
  ExpectAll({
      {"the character key's text", {Down(C(SDL_SCANCODE_A, 'a')), FocusLost(), Text("a")}, ""},
      {"its auto-repeat",
       {Down(C(SDL_SCANCODE_A, 'a')), Text("a"), FocusLost(), Repeat(C(SDL_SCANCODE_A, 'a')),
        Text("a")},
       "97/1E"},
      {"a cursor key's auto-repeat",
       {Down(K(SDL_SCANCODE_LEFT)), FocusLost(), Repeat(K(SDL_SCANCODE_LEFT))},
       "0/4B"},
      {"a repeat after the key went up",
       {Down(K(SDL_SCANCODE_LEFT)), Up(K(SDL_SCANCODE_LEFT)), Repeat(K(SDL_SCANCODE_LEFT))},
       "0/4B"},
      {"typing afterwards",
       {Down(C(SDL_SCANCODE_A, 'a')), FocusLost(), Down(C(SDL_SCANCODE_B, 'b')), Text("b"),
        Repeat(C(SDL_SCANCODE_B, 'b')), Text("b")},
       "98/30 98/30"},
      {"a Ctrl that was down",
       {Down(K(SDL_SCANCODE_LCTRL, kCtrl)), FocusLost(), Text("x"), Text("é")},
       "130/00"},
  });
}

}  // namespace
