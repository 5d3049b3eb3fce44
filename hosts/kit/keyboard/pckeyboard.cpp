// The PC keyboard rules: physical keys (HID usage codes) to set-1 scan codes of a US PC
// keyboard, the BIOS's Shift/Ctrl/Alt entries for keys without a character, and the desktop's
// text put into code page 437 for keys with one.
#include "hosts/kit/keyboard/pckeyboard.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "hosts/kit/keyboard/cp437.h"

namespace {

using Entry = std::optional<PcKey>;  // a buffer entry, or nothing entered
constexpr Entry kNothing = std::nullopt;

constexpr Entry E(uint8_t code, uint8_t scan) {
  return PcKey{code, scan};
}

// A key whose entries do not depend on the layout: plain and with Shift, Ctrl and Alt.
struct FixedKey {
  hid::Usage key;
  Entry plain, shift, ctrl, alt;
};

// The gray keys, function keys and the keys with control characters. Alt+Enter is the
// fullscreen toggle and is taken before this table.
constexpr auto kFixedKeys = std::to_array<FixedKey>({
    {hid::kF1, E(0, 0x3B), E(0, 0x54), E(0, 0x5E), E(0, 0x68)},
    {hid::kF2, E(0, 0x3C), E(0, 0x55), E(0, 0x5F), E(0, 0x69)},
    {hid::kF3, E(0, 0x3D), E(0, 0x56), E(0, 0x60), E(0, 0x6A)},
    {hid::kF4, E(0, 0x3E), E(0, 0x57), E(0, 0x61), E(0, 0x6B)},
    {hid::kF5, E(0, 0x3F), E(0, 0x58), E(0, 0x62), E(0, 0x6C)},
    {hid::kF6, E(0, 0x40), E(0, 0x59), E(0, 0x63), E(0, 0x6D)},
    {hid::kF7, E(0, 0x41), E(0, 0x5A), E(0, 0x64), E(0, 0x6E)},
    {hid::kF8, E(0, 0x42), E(0, 0x5B), E(0, 0x65), E(0, 0x6F)},
    {hid::kF9, E(0, 0x43), E(0, 0x5C), E(0, 0x66), E(0, 0x70)},
    {hid::kF10, E(0, 0x44), E(0, 0x5D), E(0, 0x67), E(0, 0x71)},
    {hid::kF11, E(0, 0x85), E(0, 0x87), E(0, 0x89), E(0, 0x8B)},
    {hid::kF12, E(0, 0x86), E(0, 0x88), E(0, 0x8A), E(0, 0x8C)},
    {hid::kHome, E(0, 0x47), E(0, 0x47), E(0, 0x77), kNothing},
    {hid::kUp, E(0, 0x48), E(0, 0x48), kNothing, kNothing},
    {hid::kPageUp, E(0, 0x49), E(0, 0x49), E(0, 0x84), kNothing},
    {hid::kLeft, E(0, 0x4B), E(0, 0x4B), E(0, 0x73), kNothing},
    {hid::kRight, E(0, 0x4D), E(0, 0x4D), E(0, 0x74), kNothing},
    {hid::kEnd, E(0, 0x4F), E(0, 0x4F), E(0, 0x75), kNothing},
    {hid::kDown, E(0, 0x50), E(0, 0x50), kNothing, kNothing},
    {hid::kPageDown, E(0, 0x51), E(0, 0x51), E(0, 0x76), kNothing},
    {hid::kInsert, E(0, 0x52), E(0, 0x52), kNothing, kNothing},
    {hid::kDelete, E(0, 0x53), E(0, 0x53), kNothing, kNothing},
    {hid::kEnter, E(13, 0x1C), E(13, 0x1C), E(10, 0x1C), kNothing},
    {hid::kKeypadEnter, E(13, 0x1C), E(13, 0x1C), E(10, 0x1C), kNothing},
    {hid::kEscape, E(27, 0x01), E(27, 0x01), E(27, 0x01), kNothing},
    {hid::kBackspace, E(8, 0x0E), E(8, 0x0E), E(127, 0x0E), kNothing},
    {hid::kTab, E(9, 0x0F), E(0, 0x0F), kNothing, kNothing},
    {hid::kPrintScreen, kNothing, kNothing, E(0, 0x72), kNothing},
});

// A keypad key that types a digit or the decimal point with NumLock (or with Shift without it)
// and is the gray key Cursor otherwise; keypad 5 has no gray key.
struct KeypadKey {
  hid::Usage key;
  uint8_t scan;
  hid::Usage cursor;
};

constexpr auto kKeypadKeys = std::to_array<KeypadKey>({
    {hid::kKeypad7, 0x47, hid::kHome},
    {hid::kKeypad8, 0x48, hid::kUp},
    {hid::kKeypad9, 0x49, hid::kPageUp},
    {hid::kKeypad4, 0x4B, hid::kLeft},
    {hid::kKeypad5, 0x4C, hid::kNone},
    {hid::kKeypad6, 0x4D, hid::kRight},
    {hid::kKeypad1, 0x4F, hid::kEnd},
    {hid::kKeypad2, 0x50, hid::kDown},
    {hid::kKeypad3, 0x51, hid::kPageDown},
    {hid::kKeypad0, 0x52, hid::kInsert},
    {hid::kKeypadPeriod, 0x53, hid::kDelete},
});

// Each typing-area key with the character it has unshifted on a US keyboard; the scan code is
// the US key table's. The ISO key beside Enter sits where the US backslash is.
struct TypingKey {
  hid::Usage key;
  char us;
};

constexpr auto kTypingKeys = std::to_array<TypingKey>({
    {hid::kDigit1, '1'},     {hid::kDigit2, '2'},      {hid::kDigit3, '3'},
    {hid::kDigit4, '4'},     {hid::kDigit5, '5'},      {hid::kDigit6, '6'},
    {hid::kDigit7, '7'},     {hid::kDigit8, '8'},      {hid::kDigit9, '9'},
    {hid::kDigit0, '0'},     {hid::kMinus, '-'},       {hid::kEquals, '='},
    {hid::kQ, 'q'},          {hid::kW, 'w'},           {hid::kE, 'e'},
    {hid::kR, 'r'},          {hid::kT, 't'},           {hid::kY, 'y'},
    {hid::kU, 'u'},          {hid::kI, 'i'},           {hid::kO, 'o'},
    {hid::kP, 'p'},          {hid::kLeftBracket, '['}, {hid::kRightBracket, ']'},
    {hid::kA, 'a'},          {hid::kS, 's'},           {hid::kD, 'd'},
    {hid::kF, 'f'},          {hid::kG, 'g'},           {hid::kH, 'h'},
    {hid::kJ, 'j'},          {hid::kK, 'k'},           {hid::kL, 'l'},
    {hid::kSemicolon, ';'},  {hid::kApostrophe, '\''}, {hid::kGrave, '`'},
    {hid::kBackslash, '\\'}, {hid::kNonUsHash, '\\'},  {hid::kZ, 'z'},
    {hid::kX, 'x'},          {hid::kC, 'c'},           {hid::kV, 'v'},
    {hid::kB, 'b'},          {hid::kN, 'n'},           {hid::kM, 'm'},
    {hid::kComma, ','},      {hid::kPeriod, '.'},      {hid::kSlash, '/'},
    {hid::kSpace, ' '},
});

// A key that types a character: its scan code and its US character, 0 for the keys (the ISO
// key beside left Shift, the keypad's operators) whose Ctrl and Alt combinations enter nothing.
struct CharacterKey {
  uint8_t scan;
  char us;
};

constexpr auto kOtherCharacterKeys = std::to_array<std::pair<hid::Usage, uint8_t>>({
    {hid::kNonUsBackslash, 0x56},
    {hid::kKeypadDivide, 0x35},  // function 00h reports keypad / with the / key's code
    {hid::kKeypadMultiply, 0x37},
    {hid::kKeypadMinus, 0x4A},
    {hid::kKeypadPlus, 0x4E},
});

// The Ctrl combinations of non-letter keys, by their US character: the control code entered.
constexpr auto kCtrlCodes = std::to_array<std::pair<char, uint8_t>>({
    {'[', 27},
    {'\\', 28},
    {']', 29},
    {'6', 30},
    {'-', 31},
    {'2', 0},
    {' ', 32},
});

// The Alt combinations of non-letter keys, by their US character: the entry's character code
// and scan code (the digit row's own codes 78h..83h).
constexpr auto kAltEntries = std::to_array<std::pair<char, PcKey>>({
    {'1', {0, 0x78}},
    {'2', {0, 0x79}},
    {'3', {0, 0x7A}},
    {'4', {0, 0x7B}},
    {'5', {0, 0x7C}},
    {'6', {0, 0x7D}},
    {'7', {0, 0x7E}},
    {'8', {0, 0x7F}},
    {'9', {0, 0x80}},
    {'0', {0, 0x81}},
    {'-', {0, 0x82}},
    {'=', {0, 0x83}},
    {' ', {32, 0x39}},
});

template <typename Table, typename Key, typename Field>
auto Find(const Table& table, Key key, Field field) -> decltype(&table[0]) {
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.*field == key; });
  return it == table.end() ? nullptr : &*it;
}

const FixedKey* FixedKeyAt(uint16_t key) {
  return Find(kFixedKeys, key, &FixedKey::key);
}

std::optional<CharacterKey> CharacterKeyAt(uint16_t key) {
  if (const TypingKey* typing = Find(kTypingKeys, key, &TypingKey::key)) {
    return CharacterKey{PcKeyForChar(static_cast<unsigned char>(typing->us))->scan, typing->us};
  }
  for (const auto& [other, scan] : kOtherCharacterKeys) {
    if (other == key) return CharacterKey{scan, 0};
  }
  return std::nullopt;
}

// Lock and modifier keys: they change what other keys enter and enter nothing themselves.
bool IsModifier(uint16_t key) {
  switch (key) {
    case hid::kLeftShift:
    case hid::kRightShift:
    case hid::kLeftCtrl:
    case hid::kRightCtrl:
    case hid::kLeftAlt:
    case hid::kRightAlt:
    case hid::kLeftGui:
    case hid::kRightGui:
    case hid::kCapsLock:
    case hid::kNumLock:
      return true;
    default:
      return false;
  }
}

// The entry of a fixed key under the held modifiers; the BIOS looks at Alt, then Ctrl, then
// Shift.
Entry Variant(const FixedKey& key, uint16_t mod) {
  if (mod & kModAlt) return key.alt;
  if (mod & kModCtrl) return key.ctrl;
  if (mod & kModShift) return key.shift;
  return key.plain;
}

// The letter a character key stands for with Ctrl or Alt: the layout's when it puts one of
// a..z there, else the US letter of the physical key; 0 for neither.
char LetterOf(const KeyEvent& key, char us) {
  if (key.layout >= 'a' && key.layout <= 'z') return static_cast<char>(key.layout);
  if (us >= 'a' && us <= 'z') return us;
  return 0;
}

// Ctrl with a character key: the letter's control code 1..26 or the key's own code, with the
// physical key's scan code.
Entry CtrlEntry(const KeyEvent& key, const CharacterKey& at) {
  if (const char letter = LetterOf(key, at.us)) {
    return PcKey{static_cast<uint8_t>(letter - 'a' + 1), at.scan};
  }
  for (const auto& [us, code] : kCtrlCodes) {
    if (us == at.us) return PcKey{code, at.scan};
  }
  return kNothing;
}

// Alt with a character key: 0 and the scan code of the letter's US key (the code names the
// letter there, whichever key the layout puts it on), or the key's own entry.
Entry AltEntry(const KeyEvent& key, const CharacterKey& at) {
  if (const char letter = LetterOf(key, at.us)) {
    return PcKey{0, PcKeyForChar(static_cast<unsigned char>(letter))->scan};
  }
  for (const auto& [us, entry] : kAltEntries) {
    if (us == at.us) return entry;
  }
  return kNothing;
}

std::vector<KeyAction> Entered(Entry entry) {
  if (!entry) return {};
  return {KeyAction{KeyAction::Kind::kKey, *entry}};
}

bool Known(uint16_t key) {
  return key != hid::kNone && key < hid::kUsageCount;
}

}  // namespace

hid::Usage UsKeyFor(char us) {
  const TypingKey* typing = Find(kTypingKeys, us, &TypingKey::us);
  return typing ? typing->key : hid::kNone;
}

std::vector<KeyAction> PcKeyboard::KeyDown(const KeyEvent& key, bool repeat) {
  heldMod_ = key.mods;
  if (!Known(key.usage)) {
    expect_ = Expect::kInputMethod;
    return {};
  }
  if (IsModifier(key.usage)) return {};
  // A repeat of a key that went down before the window had focus is none of its business.
  if (repeat && !held_.test(key.usage)) {
    expect_ = Expect::kNoText;
    return {};
  }
  held_.set(key.usage);
  return Press(key, repeat);
}

std::vector<KeyAction> PcKeyboard::Press(const KeyEvent& key, bool repeat) {
  const uint16_t sc = key.usage;
  const bool shift = key.mods & kModShift, ctrl = key.mods & kModCtrl;
  const bool alt = key.mods & kModAlt, leftAlt = key.mods & kModLeftAlt;
  const bool numLock = key.mods & kModNumLock;
  expect_ = Expect::kNoText;

  if (sc == hid::kPause || sc == hid::kScrollLock) {
    if (!ctrl || repeat) return {};
    return {KeyAction{KeyAction::Kind::kBreak, {}}};
  }
  // Print Screen (alone or with Shift) is the BIOS's print-screen routine, never a buffer entry.
  if (sc == hid::kPrintScreen && !ctrl && !alt) {
    if (repeat) return {};
    return {KeyAction{KeyAction::Kind::kPrintScreen, {}}};
  }
  // Shift+Insert is the desktop's paste: the host types the clipboard's text.
  if (sc == hid::kInsert && shift && !ctrl && !alt) {
    if (repeat) return {};
    return {KeyAction{KeyAction::Kind::kPaste, {}}};
  }
  if ((sc == hid::kEnter || sc == hid::kKeypadEnter) && alt) {
    if (repeat) return {};
    return {KeyAction{KeyAction::Kind::kToggleFullscreen, {}}};
  }
  if (const FixedKey* fixed = FixedKeyAt(sc)) return Entered(Variant(*fixed, key.mods));

  if (const KeypadKey* pad = Find(kKeypadKeys, sc, &KeypadKey::key)) {
    const FixedKey* cursor = FixedKeyAt(pad->cursor);
    if (alt) return {};
    if (ctrl) return Entered(cursor ? cursor->ctrl : kNothing);
    // Shift turns NumLock round for the keypad, on a PC as on the desktop.
    if (numLock != shift) {
      expect_ = Expect::kKeyText;
      expectScan_ = pad->scan;
      return {};
    }
    return Entered(cursor ? cursor->plain : kNothing);
  }

  if (const std::optional<CharacterKey> at = CharacterKeyAt(sc)) {
    if (leftAlt) return Entered(AltEntry(key, *at));
    if (ctrl) return Entered(CtrlEntry(key, *at));
    expect_ = Expect::kKeyText;
    expectScan_ = at->scan;
    return {};
  }

  // A key the US keyboard lacks: it enters nothing, and whatever text the layout makes of it
  // comes without a scan code.
  expect_ = Expect::kInputMethod;
  return {};
}

void PcKeyboard::KeyUp(const KeyEvent& key) {
  heldMod_ = key.mods;
  if (Known(key.usage)) held_.reset(key.usage);
}

std::vector<KeyAction> PcKeyboard::TextInput(std::string_view utf8) {
  const Expect from = expect_;
  expect_ = Expect::kInputMethod;
  if (from == Expect::kNoText || (heldMod_ & (kModCtrl | kModLeftAlt))) return {};
  // The key's scan code goes with the first character; any more come from the layout alone.
  uint8_t scan = from == Expect::kKeyText ? expectScan_ : 0;
  std::vector<KeyAction> actions;
  for (const char32_t c : DecodeUtf8(utf8)) {
    if (const std::optional<uint8_t> code = Cp437FromUnicode(c)) {
      actions.push_back(KeyAction{KeyAction::Kind::kKey, PcKey{*code, scan}});
    }
    scan = 0;
  }
  return actions;
}

void PcKeyboard::FocusLost() {
  // Text still to come belongs to keys pressed before: it is dropped up to the next key-down.
  expect_ = Expect::kNoText;
  heldMod_ = 0;
  held_.reset();
}
