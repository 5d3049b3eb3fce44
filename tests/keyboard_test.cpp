// Tests of the keyboard room: the PC keyboard rules (key events by HID usage code and text as
// BIOS buffer entries), the code page 437 table and UTF-8 decoder under them, the US key table
// and the key names scripts and recordings use; and text typed for the user: the keys a text
// becomes (the US key table, line breaks and tabs, code page 437's upper half, what is skipped
// and the line that says so), and the paced typing that hands them to the PC only while its
// type-ahead buffer has room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/kit/keyboard/cp437.h"
#include "hosts/kit/keyboard/keyaction.h"
#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/keyboard/pacedtyping.h"
#include "hosts/kit/keyboard/pckeyboard.h"
#include "hosts/kit/keyboard/pckeys.h"
#include "hosts/kit/keyboard/textkeys.h"
#include "platform/crt.h"
#include "tests/testkit/keys.h"
#include "tests/testkit/playkit.h"

namespace {

// ---- Code page 437 and UTF-8 ------------------------------------------------------------

TEST(Cp437, TypeableCharactersAndTheirCodes) {
  struct Case {
    char32_t c;
    int code;  // -1: nothing
  };
  // The rows sit on the edges of the ranges that have codes: 31 and 32, 126 and 127, 0x9F and
  // 0xA0. The last row, 0x100000C7, ends in the digits of U+00C7, which is Ç with code 128, so a
  // lookup that cut the character to fewer bits would return 128 where nothing is wanted.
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
    // The optional becomes an int so that -1 can stand for nothing. A real code is 0 to 255, so
    // the two can't be confused, and a failure prints both as plain numbers.
    const std::optional<uint8_t> got = Cp437FromUnicode(c.c);
    EXPECT_EQ(got ? *got : -1, c.code) << "U+" << std::hex << static_cast<uint32_t>(c.c);
  }
}

TEST(Cp437, EveryCodeComesFromExactlyOneCharacter) {
  // A slip in the table (a character twice, a wrong one) leaves a code without its character
  // or gives one code two.
  std::map<int, char32_t> seen;
  // The counter is a char32_t, so it can step past 0xFFFF and end the loop. Characters above
  // U+FFFF aren't tried here; the test before this one tries two samples from there.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (const std::optional<uint8_t> code = Cp437FromUnicode(c)) {
      // emplace leaves the map unchanged and returns false in second when the code already has a
      // character. The failure message can therefore still read the first character from the map
      // and name both that claim the code.
      EXPECT_TRUE(seen.emplace(*code, c).second)
          << "code " << int{*code} << " from U+" << std::hex << static_cast<uint32_t>(c)
          << " and U+" << static_cast<uint32_t>(seen[*code]);
    }
  }
  // 95 codes run from 32 to 126 and 128 from 128 to 255, which makes 223. The loop after it then
  // pins down which ones they are: a total alone would also accept one missing code made up for by
  // a wrong one, such as 127.
  EXPECT_EQ(seen.size(), 95u + 128u);
  for (int code = 32; code <= 255; ++code) EXPECT_EQ(seen.count(code), code == 127 ? 0u : 1u);
}

// Turns the decoder's vector into a string, so that results can be compared with U"" literals.
std::u32string Decoded(std::string_view bytes) {
  const std::vector<char32_t> characters = DecodeUtf8(bytes);
  return {characters.begin(), characters.end()};
}

TEST(Utf8, DecodesGoodTextAndReplacesEachBrokenSequence) {
  constexpr char32_t kR = 0xFFFD;  // the replacement character
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string want;
  };
  // The number of replacement characters is part of what is checked. A sequence cut short counts
  // once for the bytes that fitted so far: E2 82 gives one. A second byte that can't follow its
  // lead breaks the sequence at once, and the rest count singly: in E0 80 AF the 80 isn't allowed
  // after E0, so three come out. Where a good byte breaks a sequence, it is still decoded: E2 C3
  // A9 gives one replacement and then é.
  for (const Case& c : {
           Case{"ASCII", "Az~", U"Az~"},
           Case{"NUL inside", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
           Case{"two, three and four bytes", "é€😀", U"é€😀"},
           Case{"the ends of each length", "\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
                U"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
           Case{"lone continuation", "a\x80z", {'a', kR, 'z'}},
           Case{"bytes never used", "\xC0\xC1\xF5\xFF", {kR, kR, kR, kR}},
           Case{"overlong slash", "\xC0\xAF", {kR, kR}},
           Case{"overlong three-byte", "\xE0\x80\xAF", {kR, kR, kR}},
           Case{"surrogate", "\xED\xA0\x80", {kR, kR, kR}},
           Case{"past U+10FFFF", "\xF4\x90\x80\x80", {kR, kR, kR, kR}},
           Case{"truncated at the end", "a\xC3", {'a', kR}},
           Case{"truncated three-byte", "\xE2\x82", {kR}},
           Case{"truncated four-byte, then ASCII",
                "\xF0\x9F\x98"
                "A",
                {kR, 'A'}},
           Case{"lead byte breaks a sequence", "\xE2\xC3\xA9", {kR, U'é'}},
       }) {
    EXPECT_EQ(Decoded(c.bytes), c.want) << c.name;
  }
}

TEST(Utf8, ReadsNothingPastTheEndOfTheView) {
  // The bytes after the view would complete the sequence.
  const std::string euro = "\xE2\x82\xAC";
  // substr is called on the view, not on the string, so no bytes are copied and the AC still lies
  // right behind the two that are passed. With a copy, a decoder that read too far would meet the
  // terminating NUL and the test would pass anyway.
  EXPECT_EQ(Decoded(std::string_view(euro).substr(0, 2)), U"\uFFFD");
  EXPECT_EQ(Decoded(std::string_view(euro).substr(0, 0)), U"");
}

// ---- The keyboard ----------------------------------------------------------------------

// A character key whose layout puts Layout on it.
KeyEvent C(uint16_t usage, char32_t layout, uint16_t mods = 0) {
  // Layout is the key's character without modifiers: Shift+1 is built with '1' and kShift, and the
  // '!' arrives only in the Text event after it. A test that put '!' here would describe a
  // different key.
  return {usage, layout, mods};
}
// A key without a character.
KeyEvent K(uint16_t usage, uint16_t mods = 0) {
  return {usage, 0, mods};
}

// One event of a window's event loop.
struct Event {
  enum Type { kDown, kRepeat, kUp, kText, kFocusLost } type;
  // Read only for the three key events, as text is only for kText. The builders below leave the
  // part that doesn't apply empty.
  KeyEvent key{};
  std::string text;
};
Event Down(KeyEvent key) {
  return {Event::kDown, key, {}};
}
Event Repeat(KeyEvent key) {
  return {Event::kRepeat, key, {}};
}
Event Up(KeyEvent key) {
  return {Event::kUp, key, {}};
}
Event Text(std::string text) {
  return {Event::kText, {}, std::move(text)};
}
Event FocusLost() {
  return {Event::kFocusLost, {}, {}};
}

// Everything a fresh keyboard asks for over Events, as "code/scan" (code in decimal, scan in
// hex), "break", "toggle" and "print", separated by spaces.
std::string Entries(const std::vector<Event>& events) {
  // A new keyboard for each call, so held keys and modifiers carry over between the events of one
  // sequence but not from one sequence to the next.
  PcKeyboard keyboard;
  std::vector<KeyAction> actions;
  auto add = [&](const std::vector<KeyAction>& more) {
    actions.insert(actions.end(), more.begin(), more.end());
  };
  for (const Event& e : events) {
    switch (e.type) {
      case Event::kDown:
        // The flag tells a held key's auto-repeat from a first press. The keyboard needs it
        // because some keys act once however long they are held, and because a repeat of a key it
        // doesn't hold as down enters nothing.
        add(keyboard.KeyDown(e.key, false));
        break;
      case Event::kRepeat:
        add(keyboard.KeyDown(e.key, true));
        break;
      case Event::kUp:
        // A key going up enters nothing, so there is nothing to add. It is still passed on, since
        // it changes what later repeats and texts do; the same goes for FocusLost below.
        keyboard.KeyUp(e.key);
        break;
      case Event::kText:
        add(keyboard.TextInput(e.text));
        break;
      case Event::kFocusLost:
        keyboard.FocusLost();
        break;
    }
  }
  return Describe(actions);
}

// A named sequence of events and everything it must enter.
struct Sequence {
  const char* name;
  std::vector<Event> events;
  std::string want;
};

void ExpectAll(const std::vector<Sequence>& cases) {
  for (const Sequence& c : cases) EXPECT_EQ(Entries(c.events), c.want) << c.name;
}

// The short names are the left-hand keys. For character keys the two Alts differ: left Alt turns a
// key into a scan code and drops its text, while right Alt, as AltGr, lets the text through. kAlt
// and kAltGr can't be swapped in these tests.
constexpr uint16_t kShift = kModLeftShift, kCtrl = kModLeftCtrl, kAlt = kModLeftAlt;
constexpr uint16_t kAltGr = kModRightAlt, kCaps = kModCapsLock, kNum = kModNumLock;

TEST(PcKeyboard, TypingTakesTheCharacterFromTheTextAndTheScanCodeFromTheKey) {
  // A character key's press enters nothing by itself; the entry is made when its text comes, with
  // the press supplying only the scan code. So a dead key alone gives nothing, and with é after
  // the e key the result is 130/12, with E's scan code. The first character of the text uses up
  // the scan code: "éa" from one key gives 130/12 and then 97/00.
  ExpectAll({
      {"a", {Down(C(hid::kA, 'a')), Text("a")}, "97/1E"},
      {"Shift+a", {Down(C(hid::kA, 'a', kShift)), Text("A")}, "65/1E"},
      {"Caps a", {Down(C(hid::kA, 'a', kCaps)), Text("A")}, "65/1E"},
      {"Caps Shift+a", {Down(C(hid::kA, 'a', kCaps | kShift)), Text("a")}, "97/1E"},
      {"1", {Down(C(hid::kDigit1, '1')), Text("1")}, "49/02"},
      {"Shift+1", {Down(C(hid::kDigit1, '1', kShift)), Text("!")}, "33/02"},
      {"0 =",
       {Down(C(hid::kDigit0, '0')), Text("0"), Down(C(hid::kEquals, '=')), Text("=")},
       "48/0B 61/0D"},
      {"q ]",
       {Down(C(hid::kQ, 'q')), Text("q"), Down(C(hid::kRightBracket, ']')), Text("]")},
       "113/10 93/1B"},
      {"Shift+' `",
       {Down(C(hid::kApostrophe, '\'', kShift)), Text("\""), Down(C(hid::kGrave, '`')), Text("`")},
       "34/28 96/29"},
      {"\\ z /",
       {Down(C(hid::kBackslash, '\\')), Text("\\"), Down(C(hid::kZ, 'z')), Text("z"),
        Down(C(hid::kSlash, '/')), Text("/")},
       "92/2B 122/2C 47/35"},
      {"space", {Down(C(hid::kSpace, ' ')), Text(" ")}, "32/39"},
      {"Shift+space", {Down(C(hid::kSpace, ' ', kShift)), Text(" ")}, "32/39"},
      {"ISO keys: # beside Enter, < beside Shift",
       {Down(C(hid::kNonUsHash, '#')), Text("#"), Down(C(hid::kNonUsBackslash, '<')), Text("<")},
       "35/2B 60/56"},
      {"French é on the 2 key", {Down(C(hid::kDigit2, 0xE9)), Text("é")}, "130/03"},
      {"German ü on the [ key", {Down(C(hid::kLeftBracket, 0xFC)), Text("ü")}, "129/1A"},
      {"French a on the Q key", {Down(C(hid::kQ, 'a')), Text("a")}, "97/10"},
      {"AltGr+E's € (not in the code page), then a",
       {Down(C(hid::kE, 'e', kAltGr)), Text("€"), Down(C(hid::kA, 'a')), Text("a")},
       "97/1E"},
      {"Polish ą", {Down(C(hid::kA, 'a', kAltGr)), Text("ą")}, ""},
      {"AltGr+Q's @ goes through", {Down(C(hid::kQ, 'q', kAltGr)), Text("@")}, "64/10"},
      {"AltGr+7's {", {Down(C(hid::kDigit7, '7', kAltGr)), Text("{")}, "123/08"},
      {"dead key alone", {Down(C(hid::kEquals, 0xB4)), Up(C(hid::kEquals, 0xB4))}, ""},
      {"dead key, then e",
       {Down(C(hid::kEquals, 0xB4)), Up(C(hid::kEquals, 0xB4)), Down(C(hid::kE, 'e')), Text("é")},
       "130/12"},
      {"input method text", {Text("é"), Text("ab")}, "130/00 97/00 98/00"},
      {"text after the key's own", {Down(C(hid::kA, 'a')), Text("a"), Text("é")}, "97/1E 130/00"},
      {"two characters from one key", {Down(C(hid::kE, 'e')), Text("éa")}, "130/12 97/00"},
      {"a control character in text", {Down(C(hid::kA, 'a')), Text("\t")}, ""},
      {"auto-repeat",
       {Down(C(hid::kA, 'a')), Text("a"), Repeat(C(hid::kA, 'a')), Text("a")},
       "97/1E 97/1E"},
      {"a key the US keyboard lacks", {Down(K(hid::kInternational3)), Text("¥")}, "157/00"},
  });
}

TEST(PcKeyboard, KeysWithoutACharacterAndTheirShiftCtrlAltEntries) {
  struct Row {
    uint16_t key;
    const char *plain, *shift, *ctrl, *alt;  // "" for nothing
  };
  // F1 to F10 follow a pattern that helps in checking the rows: Shift adds 0x19 to the plain scan
  // code, and Ctrl and Alt add 0x0A more each, so F1 runs 3B, 54, 5E, 68. F11 and F12 don't follow
  // it; their columns are 2 apart, 85, 87, 89, 8B.
  const Row rows[] = {
      {hid::kF1, "0/3B", "0/54", "0/5E", "0/68"},
      {hid::kF2, "0/3C", "0/55", "0/5F", "0/69"},
      {hid::kF3, "0/3D", "0/56", "0/60", "0/6A"},
      {hid::kF4, "0/3E", "0/57", "0/61", "0/6B"},
      {hid::kF5, "0/3F", "0/58", "0/62", "0/6C"},
      {hid::kF6, "0/40", "0/59", "0/63", "0/6D"},
      {hid::kF7, "0/41", "0/5A", "0/64", "0/6E"},
      {hid::kF8, "0/42", "0/5B", "0/65", "0/6F"},
      {hid::kF9, "0/43", "0/5C", "0/66", "0/70"},
      {hid::kF10, "0/44", "0/5D", "0/67", "0/71"},
      {hid::kF11, "0/85", "0/87", "0/89", "0/8B"},
      {hid::kF12, "0/86", "0/88", "0/8A", "0/8C"},
      {hid::kHome, "0/47", "0/47", "0/77", ""},
      {hid::kUp, "0/48", "0/48", "", ""},
      {hid::kPageUp, "0/49", "0/49", "0/84", ""},
      {hid::kLeft, "0/4B", "0/4B", "0/73", ""},
      {hid::kRight, "0/4D", "0/4D", "0/74", ""},
      {hid::kEnd, "0/4F", "0/4F", "0/75", ""},
      {hid::kDown, "0/50", "0/50", "", ""},
      {hid::kPageDown, "0/51", "0/51", "0/76", ""},
      {hid::kInsert, "0/52", "paste", "", ""},
      {hid::kDelete, "0/53", "0/53", "", ""},
      {hid::kEnter, "13/1C", "13/1C", "10/1C", "toggle"},
      {hid::kKeypadEnter, "13/1C", "13/1C", "10/1C", "toggle"},
      {hid::kEscape, "27/01", "27/01", "27/01", ""},
      {hid::kBackspace, "8/0E", "8/0E", "127/0E", ""},
      {hid::kTab, "9/0F", "0/0F", "", ""},
      {hid::kPrintScreen, "print", "print", "0/72", ""},
  };
  // Either key of each modifier; NumLock changes nothing here. Alt wins over Ctrl, Ctrl over
  // Shift.
  struct Modifier {
    uint16_t mod;
    // A pointer to one of Row's columns, so that a modifier state names the column it must match
    // and each row is checked by the same loop.
    const char* Row::*want;
  };
  const Modifier modifiers[] = {
      {0, &Row::plain},
      {kModLeftShift, &Row::shift},
      {kModRightShift, &Row::shift},
      {kModLeftCtrl, &Row::ctrl},
      {kModRightCtrl | kModShift, &Row::ctrl},
      {kModLeftAlt, &Row::alt},
      {kModRightAlt | kModCtrl, &Row::alt},
  };
  for (const Row& row : rows) {
    for (const Modifier& m : modifiers) {
      // The 28 keys are tried in 7 modifier states, each with and without NumLock, which makes 392
      // fresh keyboards. NumLock has its own loop because it must not change a result, even for
      // the keypad's Enter.
      for (const uint16_t num : {uint16_t{0}, kNum}) {
        // The cast is needed because | on two uint16_t gives an int, which K's parameter would
        // otherwise narrow without a word.
        const KeyEvent key = K(row.key, static_cast<uint16_t>(m.mod | num));
        EXPECT_EQ(Entries({Down(key)}), row.*m.want)
            << "usage " << std::hex << row.key << " mod " << key.mods;
      }
    }
  }
}

TEST(PcKeyboard, KeypadDigitsWithNumLockCursorKeysWithout) {
  struct Row {
    uint16_t key;
    const char* text;  // what the desktop types with NumLock
    const char *digit, *cursor, *ctrl;
  };
  const Row rows[] = {
      {hid::kKeypad7, "7", "55/47", "0/47", "0/77"},
      {hid::kKeypad8, "8", "56/48", "0/48", ""},
      {hid::kKeypad9, "9", "57/49", "0/49", "0/84"},
      {hid::kKeypad4, "4", "52/4B", "0/4B", "0/73"},
      {hid::kKeypad5, "5", "53/4C", "", ""},
      {hid::kKeypad6, "6", "54/4D", "0/4D", "0/74"},
      {hid::kKeypad1, "1", "49/4F", "0/4F", "0/75"},
      {hid::kKeypad2, "2", "50/50", "0/50", ""},
      {hid::kKeypad3, "3", "51/51", "0/51", "0/76"},
      {hid::kKeypad0, "0", "48/52", "0/52", ""},
      {hid::kKeypadPeriod, ".", "46/53", "0/53", ""},
      {hid::kKeypadPeriod, ",", "44/53", "0/53", ""},  // a German layout's decimal comma
  };
  // The text follows every key-down, as if the desktop always typed the digit: only the digit
  // states may take it.
  struct State {
    uint16_t mod;
    const char* Row::*want;
  };
  // NumLock and Shift cancel each other: either one alone gives the digit, both or neither give
  // the cursor key. Ctrl goes before both, so keypad 7 with Ctrl enters 0/77 whether NumLock is on
  // or not.
  const State states[] = {
      {kNum, &Row::digit},           {kShift, &Row::digit}, {0, &Row::cursor},
      {kNum | kShift, &Row::cursor}, {kCtrl, &Row::ctrl},   {kNum | kCtrl, &Row::ctrl},
  };
  for (const Row& row : rows) {
    for (const State& s : states) {
      EXPECT_EQ(Entries({Down(K(row.key, s.mod)), Text(row.text)}), row.*s.want)
          << "usage " << std::hex << row.key << " " << row.text << " mod " << s.mod;
    }
    // Alt with a keypad digit enters nothing, and the digit that the desktop still sends must be
    // dropped as well.
    EXPECT_EQ(Entries({Down(K(row.key, kNum | kAlt)), Text(row.text)}), "")
        << "usage " << std::hex << row.key;
  }
  // The operators take their character from the text, as the main keys do, but keep the keypad's
  // own scan codes: the keypad's minus is 45/4A, where the main row's minus has scan code 0C. With
  // Ctrl or Alt they enter nothing and their text is dropped.
  ExpectAll({
      {"keypad / * - +",
       {Down(K(hid::kKeypadDivide)), Text("/"), Down(K(hid::kKeypadMultiply)), Text("*"),
        Down(K(hid::kKeypadMinus)), Text("-"), Down(K(hid::kKeypadPlus)), Text("+")},
       "47/35 42/37 45/4A 43/4E"},
      {"Ctrl and Alt with the keypad's operators",
       {Down(K(hid::kKeypadMinus, kCtrl)), Text("-"), Down(K(hid::kKeypadPlus, kAlt)), Text("+")},
       ""},
  });
}

TEST(PcKeyboard, CtrlGivesControlCodesAndDropsTheTextThatStillComes) {
  // A control code is the character's low five bits: a is 97 and gives 1, [ is 91 and gives 27.
  // The scan code stays that of the key pressed, so a French a on the Q key gives 1/10. Where the
  // layout has no Latin letter, as with ф, the key's US letter is used, which gives 1/1E. The text
  // that follows must be dropped, or each of these would be entered twice.
  ExpectAll({
      {"Ctrl+a", {Down(C(hid::kA, 'a', kCtrl)), Text("a")}, "1/1E"},
      {"Ctrl+z", {Down(C(hid::kZ, 'z', kCtrl)), Text("z")}, "26/2C"},
      {"right Ctrl+Shift+m", {Down(C(hid::kM, 'm', kModRightCtrl | kShift)), Text("M")}, "13/32"},
      {"Ctrl+Caps a", {Down(C(hid::kA, 'a', kCtrl | kCaps)), Text("A")}, "1/1E"},
      {"French a on the Q key", {Down(C(hid::kQ, 'a', kCtrl)), Text("a")}, "1/10"},
      {"Russian ф on the A key", {Down(C(hid::kA, 0x444, kCtrl)), Text("ф")}, "1/1E"},
      {"Ctrl+[", {Down(C(hid::kLeftBracket, '[', kCtrl)), Text("[")}, "27/1A"},
      {"Ctrl+\\", {Down(C(hid::kBackslash, '\\', kCtrl)), Text("\\")}, "28/2B"},
      {"Ctrl+]", {Down(C(hid::kRightBracket, ']', kCtrl)), Text("]")}, "29/1B"},
      {"Ctrl+6", {Down(C(hid::kDigit6, '6', kCtrl)), Text("6")}, "30/07"},
      {"Ctrl+Shift+-", {Down(C(hid::kMinus, '-', kCtrl | kShift)), Text("_")}, "31/0C"},
      {"Ctrl+2", {Down(C(hid::kDigit2, '2', kCtrl)), Text("2")}, "0/03"},
      {"Ctrl+space", {Down(C(hid::kSpace, ' ', kCtrl)), Text(" ")}, "32/39"},
      {"Ctrl+. enters nothing, nor its text", {Down(C(hid::kPeriod, '.', kCtrl)), Text(".")}, ""},
      {"Ctrl+1", {Down(C(hid::kDigit1, '1', kCtrl)), Text("1")}, ""},
      {"Ctrl+<", {Down(C(hid::kNonUsBackslash, '<', kCtrl)), Text("<")}, ""},
      {"auto-repeat", {Down(C(hid::kC, 'c', kCtrl)), Repeat(C(hid::kC, 'c', kCtrl))}, "3/2E 3/2E"},
      {"text while Ctrl is down", {Down(K(hid::kLeftCtrl, kCtrl)), Text("x")}, ""},
      {"text once Ctrl is up",
       {Down(K(hid::kLeftCtrl, kCtrl)), Up(K(hid::kLeftCtrl)), Text("x")},
       "120/00"},
  });
}

TEST(PcKeyboard, LeftAltGivesScanCodesOnlyAndDropsTheText) {
  // For a letter, the scan code is that of the US key for the layout's letter, not of the key
  // pressed: a French a on the Q key gives 0/1E here but 1/10 with Ctrl. The top row adds 0x76 to
  // the plain scan codes, so 1 goes from 02 to 78 and = from 0D to 83.
  ExpectAll({
      {"Alt+a", {Down(C(hid::kA, 'a', kAlt)), Text("a")}, "0/1E"},
      {"Alt+Shift+z", {Down(C(hid::kZ, 'z', kAlt | kShift)), Text("Z")}, "0/2C"},
      {"Alt+Ctrl+q", {Down(C(hid::kQ, 'q', kAlt | kCtrl))}, "0/10"},
      {"French a on the Q key names a", {Down(C(hid::kQ, 'a', kAlt)), Text("a")}, "0/1E"},
      {"Alt+1", {Down(C(hid::kDigit1, '1', kAlt)), Text("1")}, "0/78"},
      {"Alt+9", {Down(C(hid::kDigit9, '9', kAlt)), Text("9")}, "0/80"},
      {"Alt+0", {Down(C(hid::kDigit0, '0', kAlt)), Text("0")}, "0/81"},
      {"Alt+-", {Down(C(hid::kMinus, '-', kAlt)), Text("-")}, "0/82"},
      {"Alt+=", {Down(C(hid::kEquals, '=', kAlt)), Text("=")}, "0/83"},
      {"Alt+space", {Down(C(hid::kSpace, ' ', kAlt)), Text(" ")}, "32/39"},
      {"Alt+[", {Down(C(hid::kLeftBracket, '[', kAlt)), Text("[")}, ""},
      {"text while Alt is down", {Down(K(hid::kLeftAlt, kAlt)), Text("x")}, ""},
      {"right Alt lets the text through", {Down(C(hid::kA, 'a', kAltGr)), Text("a")}, "97/1E"},
  });
}

TEST(PcKeyboard, BreakFullscreenPasteModifiersAndRepeat) {
  // Break, toggle, print and paste happen once per press, so their repeats must give nothing; a
  // held cursor key enters its scan code again each time. A Shift pressed between a key and its
  // text must not take the key's place: the a stays 97/1E and doesn't become 97/00.
  ExpectAll({
      {"Ctrl+Pause", {Down(K(hid::kPause, kCtrl)), Repeat(K(hid::kPause, kCtrl))}, "break"},
      {"right Ctrl+ScrollLock", {Down(K(hid::kScrollLock, kModRightCtrl))}, "break"},
      {"Pause and ScrollLock alone",
       {Down(K(hid::kPause)), Down(K(hid::kScrollLock)), Text("x")},
       ""},
      {"Alt+Enter, held", {Down(K(hid::kEnter, kAlt)), Repeat(K(hid::kEnter, kAlt))}, "toggle"},
      {"PrintScreen, held", {Down(K(hid::kPrintScreen)), Repeat(K(hid::kPrintScreen))}, "print"},
      {"Shift+Insert, held, pastes once; Shift with the keypad's Insert types 0",
       {Down(K(hid::kInsert, kShift)), Repeat(K(hid::kInsert, kShift)),
        Down(K(hid::kKeypad0, kShift)), Text("0")},
       "paste 48/52"},
      {"lone modifiers and locks",
       {Down(K(hid::kLeftShift, kShift)), Down(K(hid::kRightShift, kModShift)),
        Down(K(hid::kRightCtrl, kModRightCtrl)), Down(K(hid::kRightAlt, kAltGr)),
        Down(K(hid::kLeftGui, kModLeftGui)), Down(K(hid::kCapsLock, kCaps)),
        Down(K(hid::kNumLock, kNum))},
       ""},
      {"a modifier between a key and its text",
       {Down(C(hid::kA, 'a')), Down(K(hid::kLeftShift, kShift)), Text("a")},
       "97/1E"},
      {"keys a desktop knows and the PC lacks",
       {Down(K(hid::kApplication)), Down(K(hid::kF13)), Down(K(hid::kVolumeUp)),
        Down(K(hid::kNone)), Down(K(hid::kUsageCount))},
       ""},
      {"auto-repeat of a cursor key",
       {Down(K(hid::kLeft)), Repeat(K(hid::kLeft)), Repeat(K(hid::kLeft))},
       "0/4B 0/4B 0/4B"},
  });
}

TEST(PcKeyboard, NothingComesFromAKeyThatWasDownWhenFocusWent) {
  // After the focus goes, a key needs a new press before its repeats count again, so a key still
  // held when the window comes back can't go on typing. In the last sequence é enters as 130/00,
  // which shows that the lost Ctrl no longer blocks text, although the x before it gives nothing.
  ExpectAll({
      {"the character key's text", {Down(C(hid::kA, 'a')), FocusLost(), Text("a")}, ""},
      {"its auto-repeat",
       {Down(C(hid::kA, 'a')), Text("a"), FocusLost(), Repeat(C(hid::kA, 'a')), Text("a")},
       "97/1E"},
      {"a cursor key's auto-repeat",
       {Down(K(hid::kLeft)), FocusLost(), Repeat(K(hid::kLeft))},
       "0/4B"},
      {"a repeat after the key went up",
       {Down(K(hid::kLeft)), Up(K(hid::kLeft)), Repeat(K(hid::kLeft))},
       "0/4B"},
      {"typing afterwards",
       {Down(C(hid::kA, 'a')), FocusLost(), Down(C(hid::kB, 'b')), Text("b"),
        Repeat(C(hid::kB, 'b')), Text("b")},
       "98/30 98/30"},
      {"a Ctrl that was down",
       {Down(K(hid::kLeftCtrl, kCtrl)), FocusLost(), Text("x"), Text("é")},
       "130/00"},
  });
}

// ---- PC keys ---------------------------------------------------------------------------

TEST(PcKeys, CharactersMapToTheirKeys) {
  struct Case {
    char c;
    uint8_t scan;
  };
  // Both characters of a key, such as 1 and !, must give the same scan code, since the US key is
  // the same; only the code tells them apart.
  for (const Case& k :
       {Case{'1', 0x02}, {'!', 0x02}, {'2', 0x03},  {'@', 0x03}, {'0', 0x0B},  {')', 0x0B},
        {'-', 0x0C},     {'_', 0x0C}, {'=', 0x0D},  {'+', 0x0D}, {'q', 0x10},  {'Q', 0x10},
        {'p', 0x19},     {'[', 0x1A}, {'{', 0x1A},  {']', 0x1B}, {'}', 0x1B},  {'a', 0x1E},
        {'A', 0x1E},     {'l', 0x26}, {';', 0x27},  {':', 0x27}, {'\'', 0x28}, {'"', 0x28},
        {'`', 0x29},     {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {'z', 0x2C},  {'m', 0x32},
        {'M', 0x32},     {',', 0x33}, {'<', 0x33},  {'.', 0x34}, {'>', 0x34},  {'/', 0x35},
        {'?', 0x35},     {' ', 0x39}}) {
    // The cast keeps the argument in 0 to 255 whether or not plain char is signed on the platform.
    const std::optional<PcKey> key = PcKeyForChar(static_cast<unsigned char>(k.c));
    ASSERT_TRUE(key) << k.c;
    EXPECT_EQ(key->code, static_cast<uint8_t>(k.c)) << k.c;
    EXPECT_EQ(key->scan, k.scan) << k.c;
  }
}

TEST(PcKeys, EveryPrintableCharacterAndNothingElse) {
  for (int c = 0; c < 256; ++c) {
    const std::optional<PcKey> key = PcKeyForChar(static_cast<unsigned char>(c));
    if (c >= 32 && c <= 126) {
      ASSERT_TRUE(key) << c;
      EXPECT_EQ(key->code, c);
      EXPECT_NE(key->scan, 0) << c;
    } else {
      EXPECT_FALSE(key) << c;
    }
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    // The results are used without a check because the loop above has already asserted that each
    // character from 32 to 126 has a key, and a failed ASSERT_TRUE there leaves the test.
    EXPECT_EQ(PcKeyForChar(static_cast<unsigned char>(c))->scan,
              PcKeyForChar(static_cast<unsigned char>(c - 'a' + 'A'))->scan)
        << c;
  }
}

// Names without modifiers give the keys' own entries, by the names of the key table and by those
// browsers and X give them; names the rules do not know give nothing.
TEST(KeyNames, NamedKeys) {
  struct Case {
    const char* name;
    uint8_t code, scan;
  };
  // A failed ASSERT inside the lambda returns from the lambda only, so one bad name doesn't keep
  // the names after it from being tried. That also means it must return nothing.
  const auto enters = [](const Case& k) {
    const auto actions = KeyActionsForName(k.name);
    ASSERT_TRUE(actions) << k.name;
    ASSERT_EQ(actions->size(), 1u) << k.name;
    EXPECT_EQ((*actions)[0].kind, KeyAction::Kind::kKey) << k.name;
    EXPECT_EQ((*actions)[0].key.code, k.code) << k.name;
    EXPECT_EQ((*actions)[0].key.scan, k.scan) << k.name;
  };
  // Case is ignored, even for letters: "Q" names the key and enters 'q', as "q" does. A capital
  // has to be asked for with Shift.
  for (const Case& k :
       {Case{"Enter", 13, 0x1C}, {"enter", 13, 0x1C}, {"Esc", 27, 0x01},   {"ESC", 27, 0x01},
        {"Backspace", 8, 0x0E},  {"Tab", 9, 0x0F},    {"Space", 32, 0x39}, {"Left", 0, 0x4B},
        {"Right", 0, 0x4D},      {"Up", 0, 0x48},     {"Down", 0, 0x50},   {"Home", 0, 0x47},
        {"End", 0, 0x4F},        {"PgUp", 0, 0x49},   {"pgdn", 0, 0x51},   {"Insert", 0, 0x52},
        {"DELETE", 0, 0x53},     {"F1", 0, 0x3B},     {"f5", 0, 0x3F},     {"F10", 0, 0x44},
        {"F11", 0, 0x85},        {"f12", 0, 0x86},    {"q", 'q', 0x10},    {"Q", 'q', 0x10},
        {"7", '7', 0x08},        {"/", '/', 0x35},    {"\\", '\\', 0x2B},  {"`", '`', 0x29}}) {
    enters(k);
  }
  for (const Case& k : {Case{"Escape", 27, 0x01},
                        {"Return", 13, 0x1C},
                        {"PageUp", 0, 0x49},
                        {"pagedown", 0, 0x51},
                        {"Ins", 0, 0x52},
                        {"Del", 0, 0x53},
                        {"ArrowLeft", 0, 0x4B},
                        {"ArrowRight", 0, 0x4D},
                        {"ArrowUp", 0, 0x48},
                        {"ArrowDown", 0, 0x50}}) {
    enters(k);
  }
  // Near misses have to be refused, not trimmed or completed: a trailing space, a modifier without
  // a key, and the same modifier twice, even when its second name hides the repeat, as in
  // Ctrl-Control-A. "!" is refused because it is the shifted side of a key; such characters are
  // named by key and modifier, as Shift-3 is for #.
  for (const char* name :
       {"", "F0", "F13", "Enter ", "Escapes", "Page", "Arrow", "!", "ab", "Ctrl", "Ctrl-", "-Ctrl",
        "Control", "Shift-Shift-A", "Ctrl-Control-A", "Win-A"}) {
    EXPECT_FALSE(KeyActionsForName(name)) << name;
  }
}

// The lists of names the help and the manual page are made from: every key's own name enters
// something and none is given twice; every other name of a key or a modifier enters what the
// own name does, alone and with each modifier; and every name a recording writes is made of
// them.
TEST(KeyNames, TheListsOfNamesAreTheNamesTheKeysAreKnownBy) {
  // An unknown name equals nothing, not even another unknown name, so a misspelt pair can't pass
  // as a match. Two known names that both enter nothing do count as the same.
  const auto same = [](const std::string& a, const std::string& b) {
    const auto left = KeyActionsForName(a), right = KeyActionsForName(b);
    if (!left || !right || left->size() != right->size()) return false;
    for (size_t i = 0; i < left->size(); ++i) {
      const KeyAction &l = (*left)[i], &r = (*right)[i];
      if (l.kind != r.kind || l.key.code != r.key.code || l.key.scan != r.key.scan) return false;
    }
    return true;
  };
  const std::vector<std::string> names = KeyNames();
  // The sum is 76. A key added to the table or taken out of it has to be counted here too.
  EXPECT_EQ(names.size(), 29u + 26u + 10u + 11u);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(KeyActionsForName(names[i])) << names[i];
    for (size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
  }
  const auto others = OtherKeyNames();
  EXPECT_GE(others.size(), 12u);
  for (const auto& [other, own] : others) {
    EXPECT_NE(std::find(names.begin(), names.end(), own), names.end()) << own;
    for (const char* modifier : {"", "Shift-", "Ctrl-", "Alt-"}) {
      EXPECT_TRUE(same(modifier + other, modifier + own)) << modifier << other;
    }
  }
  const auto modifiers = ModifierNames();
  EXPECT_EQ(modifiers.size(), 4u);
  for (const auto& [modifier, own] : modifiers) {
    for (const char* key : {"C", "Enter", "F5", "Up"}) {
      EXPECT_TRUE(same(modifier + "-" + key, own + "-" + key)) << modifier << "-" << key;
    }
  }
  EXPECT_NE(std::find(modifiers.begin(), modifiers.end(),
                      std::pair<std::string, std::string>("Control", "Ctrl")),
            modifiers.end());
  // Goes through all pairs of code and scan code, the code in the high byte and the scan code in
  // the low one: entry 0x0D1C is 13/1C, Enter.
  for (int entry = 0; entry < 65536; ++entry) {
    std::string name = KeyNameFor({static_cast<uint8_t>(entry >> 8), static_cast<uint8_t>(entry)});
    if (name.empty()) continue;
    for (const auto& [modifier, own] : modifiers) {
      // The size check leaves at least one character, so what remains is a key's name and never an
      // empty string. For a name such as Ctrl-- the prefix goes and the minus key's own name
      // stays.
      if (name.starts_with(own + "-") && name.size() > own.size() + 1)
        name.erase(0, own.size() + 1);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

// The name a recording writes for an entry is the simplest that enters it, and every name it
// writes enters exactly that entry again.
TEST(KeyNames, NameForEveryEntryEntersIt) {
  struct Case {
    uint8_t code, scan;
    const char* name;
  };
  // Several keys can make the same entry, and the plainest name is the one wanted: 13/1C comes
  // from Enter and Shift+Enter alike and is written Enter. A letter key is written as a capital,
  // so 'a' is A and 'A' is Shift-A. The last three have no name: é typed on another layout's key,
  // a character without a key, and the empty entry.
  for (const Case& k : {Case{13, 0x1C, "Enter"},
                        {10, 0x1C, "Ctrl-Enter"},
                        {3, 0x2E, "Ctrl-C"},
                        {0, 0x0F, "Shift-Tab"},
                        {0, 0x2D, "Alt-X"},
                        {35, 0x04, "Shift-3"},
                        {'a', 0x1E, "A"},
                        {'A', 0x1E, "Shift-A"},
                        {0, 0x4B, "Left"},
                        {32, 0x39, "Space"},
                        {0, 0x72, "Ctrl-PrintScreen"},
                        {130, 18, ""},
                        {'a', 0, ""},
                        {0, 0, ""}}) {
    EXPECT_EQ(KeyNameFor({k.code, k.scan}), k.name) << int{k.code} << "/" << int{k.scan};
  }
  // Counts the entries that got a name. If KeyNameFor returned an empty name for nearly
  // everything, the loop would skip its checks and pass, and the count below would catch it.
  int named = 0;
  for (int entry = 0; entry < 65536; ++entry) {
    const PcKey key{static_cast<uint8_t>(entry >> 8), static_cast<uint8_t>(entry)};
    const std::string name = KeyNameFor(key);
    if (name.empty()) continue;
    ++named;
    const auto actions = KeyActionsForName(name);
    ASSERT_TRUE(actions) << name;
    // One name must enter one key only; a second action would put an extra key into a script that
    // is played back.
    ASSERT_EQ(actions->size(), 1u) << name;
    EXPECT_EQ((*actions)[0].key.code, key.code) << name;
    EXPECT_EQ((*actions)[0].key.scan, key.scan) << name;
  }
  EXPECT_GT(named, 150);
}

// ---- Text to keys ----------------------------------------------------------------------

TEST(TextKeys, EachCharacterAsTheKeyThatTypesIt) {
  const struct {
    const char* name;
    std::string text;
    const char* keys;  // as tests/testkit/keys.h describes them
    size_t skipped;
  } kCases[] = {
      {"ASCII with its US keys' scan codes, shifted ones too", "aA1!~ ",
       "97/1E 65/1E 49/02 33/02 126/29 32/39", 0},
      {"line breaks of every kind are one Enter each, a tab is Tab", "a\r\nb\nc\rd\te",
       "97/1E 13/1C 98/30 13/1C 99/2E 13/1C 100/20 9/0F 101/12", 0},
      {"code page 437's upper half by its code, scan code 0", "\xc3\xa9\xe2\x96\x91\xc2\xa0",
       "130/00 176/00 255/00", 0},
      {"what the code page lacks, control characters and broken UTF-8 are skipped",
       "\xe2\x82\xac"
       "a\x01\x7f\xff"
       "b\xf0\x9f\x98\x80",
       "97/1E 98/30", 5},
      {"nothing", "", "", 0},
  };
  for (const auto& c : kCases) {
    // Skipped counts characters, not bytes. The fourth text has five: the euro sign, 01, 7F, the
    // stray FF, and the four-byte emoji, which counts once. Characters from the upper half get
    // scan code 0 because no US key types them. \r\n must be taken as a pair, or each Windows line
    // break would press Enter twice.
    const TextKeys typed = KeysForText(c.text);
    EXPECT_EQ(Describe(typed.keys), c.keys) << c.name;
    EXPECT_EQ(typed.skipped, c.skipped) << c.name;
    EXPECT_EQ(typed.beyond, 0u) << c.name;
  }
}

TEST(TextKeys, APasteTypesAtMostItsFirstCharactersAndSaysWhatItLeftOut) {
  // The limit counts the characters looked at, not the keys made. With 3, the a, the b and the
  // euro sign use it up, so two keys come out, one character is skipped, and the c and d are
  // beyond it.
  const TextKeys some = KeysForText(
      "ab\xe2\x82\xac"
      "cd",
      3);
  EXPECT_EQ(Describe(some.keys), "97/1E 98/30");
  EXPECT_EQ(some.skipped, 1u);
  EXPECT_EQ(some.beyond, 2u);

  const TextKeys huge = KeysForText(std::string(kMostPastedCharacters + 10, 'x'));
  EXPECT_EQ(huge.keys.size(), kMostPastedCharacters);
  EXPECT_EQ(huge.beyond, 10u);

  EXPECT_EQ(PasteNote(KeysForText("abc")), "");
  EXPECT_EQ(PasteNote(KeysForText("a\xe2\x82\xac")),
            "1 pasted character is not in code page 437 and was skipped");
  EXPECT_EQ(PasteNote(KeysForText("\xe2\x82\xac\xe2\x9c\x93")),
            "2 pasted characters are not in code page 437 and were skipped");
  // The 4096 is written out, so a change to kMostPastedCharacters has to be made in this text and
  // the one below as well.
  EXPECT_EQ(PasteNote(huge), "only the first 4096 characters of the paste were typed (10 more)");
  TextKeys both = huge;
  // Set by hand, as a short way to a result with both kinds of loss. The note must then give the
  // skipped characters first and the cut second, joined by a semicolon.
  both.skipped = 3;
  EXPECT_EQ(PasteNote(both),
            "3 pasted characters are not in code page 437 and were skipped; only the first 4096 "
            "characters of the paste were typed (10 more)");
}

// ---- Paced typing ----------------------------------------------------------------------

std::vector<int> gCounts;  // keys waiting in the buffer, as the program saw them
std::string gRead;         // what the program read

TEST(PacedTyping, HandsAKeyOnlyWhileTheBufferHasNoneWaitingAndABreakAtOnce) {
  gCounts.clear();
  gRead.clear();
  const PlayResult result = Play(+[] {
    PacedTyping typing;
    typing.Add(KeysForText("the quick brown fox").keys);
    const auto deliver = [](const KeyAction& action) { DeliverKey(action); };
    // However often it is fed, no more than one key waits, and each is read in turn.
    while (typing.Pending()) {
      typing.Feed(deliver);
      // The second call comes while the first key is still unread and must hand over nothing. If
      // it did, the count taken next would be 2.
      typing.Feed(deliver);
      gCounts.push_back(BiosKeysWaiting());
      gRead += static_cast<char>(ReadKey());
    }
    // With nothing left to hand over, Feed reports false.
    EXPECT_FALSE(typing.Feed(deliver));
    // A break goes in whatever waits, after the keys before it.
    typing.Add(KeysForText("ab").keys);
    typing.Add({KeyAction{KeyAction::Kind::kBreak, {}}});
    EXPECT_TRUE(typing.Feed(deliver));
    // Only the a has gone in, so the b and the break are left. The a fills the one place allowed,
    // and the break may not overtake the b.
    EXPECT_EQ(typing.Left(), 2u);
    gRead += static_cast<char>(ReadKey());
    // With the a read, this one call hands over both the b and the break: the b because nothing is
    // waiting, the break although the b now is. That is why nothing is pending afterwards.
    typing.Feed(deliver);
    EXPECT_FALSE(typing.Pending());
    KeyPressed();  // the break ends the program here
    gRead += "not ended";
  });
  EXPECT_EQ(result.exitCode, 255);
  // The b is missing from the end because the break ends the program before anything reads it, and
  // "not ended" is missing because KeyPressed doesn't return.
  EXPECT_EQ(gRead, "the quick brown foxa");
  // One entry for each of the sentence's 19 characters. The round brackets matter: with braces
  // this would be a vector of the two numbers 19 and 1.
  EXPECT_EQ(gCounts, std::vector<int>(19, 1));
  EXPECT_EQ(Count(result, "beep"), 0);
}

}  // namespace
