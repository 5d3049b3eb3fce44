// The window host's keyboard: SDL scancodes to set-1 scan codes of a US PC keyboard, the
// BIOS's Shift/Ctrl/Alt entries for keys without a character, and the desktop's text put into
// code page 437 for keys with one.
#include "platform/host/sdlkeys.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/host/cp437.h"

namespace {

using Entry = std::optional<PcKey>;  // a buffer entry, or nothing entered
constexpr Entry kNothing = std::nullopt;

constexpr Entry E(uint8_t code, uint8_t scan) {
  return PcKey{code, scan};
}

// A key whose entries do not depend on the layout: plain and with Shift, Ctrl and Alt.
struct FixedKey {
  SDL_Scancode key;
  Entry plain, shift, ctrl, alt;
};

// The gray keys, function keys and the keys with control characters. Alt+Enter is the
// fullscreen toggle and is taken before this table.
constexpr auto kFixedKeys = std::to_array<FixedKey>({
    {SDL_SCANCODE_F1, E(0, 0x3B), E(0, 0x54), E(0, 0x5E), E(0, 0x68)},
    {SDL_SCANCODE_F2, E(0, 0x3C), E(0, 0x55), E(0, 0x5F), E(0, 0x69)},
    {SDL_SCANCODE_F3, E(0, 0x3D), E(0, 0x56), E(0, 0x60), E(0, 0x6A)},
    {SDL_SCANCODE_F4, E(0, 0x3E), E(0, 0x57), E(0, 0x61), E(0, 0x6B)},
    {SDL_SCANCODE_F5, E(0, 0x3F), E(0, 0x58), E(0, 0x62), E(0, 0x6C)},
    {SDL_SCANCODE_F6, E(0, 0x40), E(0, 0x59), E(0, 0x63), E(0, 0x6D)},
    {SDL_SCANCODE_F7, E(0, 0x41), E(0, 0x5A), E(0, 0x64), E(0, 0x6E)},
    {SDL_SCANCODE_F8, E(0, 0x42), E(0, 0x5B), E(0, 0x65), E(0, 0x6F)},
    {SDL_SCANCODE_F9, E(0, 0x43), E(0, 0x5C), E(0, 0x66), E(0, 0x70)},
    {SDL_SCANCODE_F10, E(0, 0x44), E(0, 0x5D), E(0, 0x67), E(0, 0x71)},
    {SDL_SCANCODE_F11, E(0, 0x85), E(0, 0x87), E(0, 0x89), E(0, 0x8B)},
    {SDL_SCANCODE_F12, E(0, 0x86), E(0, 0x88), E(0, 0x8A), E(0, 0x8C)},
    {SDL_SCANCODE_HOME, E(0, 0x47), E(0, 0x47), E(0, 0x77), kNothing},
    {SDL_SCANCODE_UP, E(0, 0x48), E(0, 0x48), kNothing, kNothing},
    {SDL_SCANCODE_PAGEUP, E(0, 0x49), E(0, 0x49), E(0, 0x84), kNothing},
    {SDL_SCANCODE_LEFT, E(0, 0x4B), E(0, 0x4B), E(0, 0x73), kNothing},
    {SDL_SCANCODE_RIGHT, E(0, 0x4D), E(0, 0x4D), E(0, 0x74), kNothing},
    {SDL_SCANCODE_END, E(0, 0x4F), E(0, 0x4F), E(0, 0x75), kNothing},
    {SDL_SCANCODE_DOWN, E(0, 0x50), E(0, 0x50), kNothing, kNothing},
    {SDL_SCANCODE_PAGEDOWN, E(0, 0x51), E(0, 0x51), E(0, 0x76), kNothing},
    {SDL_SCANCODE_INSERT, E(0, 0x52), E(0, 0x52), kNothing, kNothing},
    {SDL_SCANCODE_DELETE, E(0, 0x53), E(0, 0x53), kNothing, kNothing},
    {SDL_SCANCODE_RETURN, E(13, 0x1C), E(13, 0x1C), E(10, 0x1C), kNothing},
    {SDL_SCANCODE_KP_ENTER, E(13, 0x1C), E(13, 0x1C), E(10, 0x1C), kNothing},
    {SDL_SCANCODE_ESCAPE, E(27, 0x01), E(27, 0x01), E(27, 0x01), kNothing},
    {SDL_SCANCODE_BACKSPACE, E(8, 0x0E), E(8, 0x0E), E(127, 0x0E), kNothing},
    {SDL_SCANCODE_TAB, E(9, 0x0F), E(0, 0x0F), kNothing, kNothing},
    {SDL_SCANCODE_PRINTSCREEN, kNothing, kNothing, E(0, 0x72), kNothing},
});

// A keypad key that types a digit or the decimal point with NumLock (or with Shift without it)
// and is the gray key Cursor otherwise; keypad 5 has no gray key.
struct KeypadKey {
  SDL_Scancode key;
  uint8_t scan;
  SDL_Scancode cursor;
};

constexpr auto kKeypadKeys = std::to_array<KeypadKey>({
    {SDL_SCANCODE_KP_7, 0x47, SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, 0x48, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, 0x49, SDL_SCANCODE_PAGEUP},
    {SDL_SCANCODE_KP_4, 0x4B, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_5, 0x4C, SDL_SCANCODE_UNKNOWN},
    {SDL_SCANCODE_KP_6, 0x4D, SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, 0x4F, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, 0x50, SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, 0x51, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, 0x52, SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, 0x53, SDL_SCANCODE_DELETE},
});

// Each typing-area key with the character it has unshifted on a US keyboard; the scan code is
// the US key table's. The ISO key beside Enter sits where the US backslash is.
struct TypingKey {
  SDL_Scancode key;
  char us;
};

constexpr auto kTypingKeys = std::to_array<TypingKey>({
    {SDL_SCANCODE_1, '1'},           {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},           {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},           {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},           {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},           {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_MINUS, '-'},       {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_Q, 'q'},           {SDL_SCANCODE_W, 'w'},
    {SDL_SCANCODE_E, 'e'},           {SDL_SCANCODE_R, 'r'},
    {SDL_SCANCODE_T, 't'},           {SDL_SCANCODE_Y, 'y'},
    {SDL_SCANCODE_U, 'u'},           {SDL_SCANCODE_I, 'i'},
    {SDL_SCANCODE_O, 'o'},           {SDL_SCANCODE_P, 'p'},
    {SDL_SCANCODE_LEFTBRACKET, '['}, {SDL_SCANCODE_RIGHTBRACKET, ']'},
    {SDL_SCANCODE_A, 'a'},           {SDL_SCANCODE_S, 's'},
    {SDL_SCANCODE_D, 'd'},           {SDL_SCANCODE_F, 'f'},
    {SDL_SCANCODE_G, 'g'},           {SDL_SCANCODE_H, 'h'},
    {SDL_SCANCODE_J, 'j'},           {SDL_SCANCODE_K, 'k'},
    {SDL_SCANCODE_L, 'l'},           {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'},
    {SDL_SCANCODE_BACKSLASH, '\\'},  {SDL_SCANCODE_NONUSHASH, '\\'},
    {SDL_SCANCODE_Z, 'z'},           {SDL_SCANCODE_X, 'x'},
    {SDL_SCANCODE_C, 'c'},           {SDL_SCANCODE_V, 'v'},
    {SDL_SCANCODE_B, 'b'},           {SDL_SCANCODE_N, 'n'},
    {SDL_SCANCODE_M, 'm'},           {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'},      {SDL_SCANCODE_SLASH, '/'},
    {SDL_SCANCODE_SPACE, ' '},
});

// A key that types a character: its scan code and its US character, 0 for the keys (the ISO
// key beside left Shift, the keypad's operators) whose Ctrl and Alt combinations enter nothing.
struct CharacterKey {
  uint8_t scan;
  char us;
};

constexpr auto kOtherCharacterKeys = std::to_array<std::pair<SDL_Scancode, uint8_t>>({
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},  // function 00h reports keypad / with the / key's code
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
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

const FixedKey* FixedKeyAt(SDL_Scancode key) {
  return Find(kFixedKeys, key, &FixedKey::key);
}

std::optional<CharacterKey> CharacterKeyAt(SDL_Scancode key) {
  if (const TypingKey* typing = Find(kTypingKeys, key, &TypingKey::key)) {
    return CharacterKey{PcKeyForChar(static_cast<unsigned char>(typing->us))->scan, typing->us};
  }
  for (const auto& [other, scan] : kOtherCharacterKeys) {
    if (other == key) return CharacterKey{scan, 0};
  }
  return std::nullopt;
}

// Lock and modifier keys: they change what other keys enter and enter nothing themselves.
bool IsModifier(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return true;
    default:
      return false;
  }
}

// The entry of a fixed key under the held modifiers; the BIOS looks at Alt, then Ctrl, then
// Shift.
Entry Variant(const FixedKey& key, uint16_t mod) {
  if (mod & KMOD_ALT) return key.alt;
  if (mod & KMOD_CTRL) return key.ctrl;
  if (mod & KMOD_SHIFT) return key.shift;
  return key.plain;
}

// The letter a character key stands for with Ctrl or Alt: the layout's when it puts one of
// a..z there, else the US letter of the physical key; 0 for neither.
char LetterOf(const SDL_Keysym& key, char us) {
  if (key.sym >= 'a' && key.sym <= 'z') return static_cast<char>(key.sym);
  if (us >= 'a' && us <= 'z') return us;
  return 0;
}

// Ctrl with a character key: the letter's control code 1..26 or the key's own code, with the
// physical key's scan code.
Entry CtrlEntry(const SDL_Keysym& key, const CharacterKey& at) {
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
Entry AltEntry(const SDL_Keysym& key, const CharacterKey& at) {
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

bool Known(SDL_Scancode key) {
  return key >= 0 && key < SDL_NUM_SCANCODES;
}

}  // namespace

std::vector<KeyAction> PcKeyboard::KeyDown(const SDL_Keysym& key, bool repeat) {
  held_mod_ = key.mod;
  if (!Known(key.scancode)) {
    expect_ = Expect::kInputMethod;
    return {};
  }
  if (IsModifier(key.scancode)) return {};
  // A repeat of a key that went down before the window had focus is none of its business.
  if (repeat && !held_.test(key.scancode)) {
    expect_ = Expect::kNoText;
    return {};
  }
  held_.set(key.scancode);
  return Press(key, repeat);
}

std::vector<KeyAction> PcKeyboard::Press(const SDL_Keysym& key, bool repeat) {
  const SDL_Scancode sc = key.scancode;
  const bool shift = key.mod & KMOD_SHIFT, ctrl = key.mod & KMOD_CTRL;
  const bool alt = key.mod & KMOD_ALT, left_alt = key.mod & KMOD_LALT;
  const bool num_lock = key.mod & KMOD_NUM;
  expect_ = Expect::kNoText;

  if (sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK) {
    if (!ctrl || repeat) return {};
    return {KeyAction{KeyAction::Kind::kBreak, {}}};
  }
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && alt) {
    if (repeat) return {};
    return {KeyAction{KeyAction::Kind::kToggleFullscreen, {}}};
  }
  if (const FixedKey* fixed = FixedKeyAt(sc)) return Entered(Variant(*fixed, key.mod));

  if (const KeypadKey* pad = Find(kKeypadKeys, sc, &KeypadKey::key)) {
    const FixedKey* cursor = FixedKeyAt(pad->cursor);
    if (alt) return {};
    if (ctrl) return Entered(cursor ? cursor->ctrl : kNothing);
    // Shift turns NumLock round for the keypad, on a PC as on the desktop.
    if (num_lock != shift) {
      expect_ = Expect::kKeyText;
      expect_scan_ = pad->scan;
      return {};
    }
    return Entered(cursor ? cursor->plain : kNothing);
  }

  if (const std::optional<CharacterKey> at = CharacterKeyAt(sc)) {
    if (left_alt) return Entered(AltEntry(key, *at));
    if (ctrl) return Entered(CtrlEntry(key, *at));
    expect_ = Expect::kKeyText;
    expect_scan_ = at->scan;
    return {};
  }

  // A key the US keyboard lacks: it enters nothing, and whatever text the layout makes of it
  // comes without a scan code.
  expect_ = Expect::kInputMethod;
  return {};
}

void PcKeyboard::KeyUp(const SDL_Keysym& key) {
  held_mod_ = key.mod;
  if (Known(key.scancode)) held_.reset(key.scancode);
}

std::vector<KeyAction> PcKeyboard::TextInput(std::string_view utf8) {
  const Expect from = expect_;
  expect_ = Expect::kInputMethod;
  if (from == Expect::kNoText || (held_mod_ & (KMOD_CTRL | KMOD_LALT))) return {};
  // The key's scan code goes with the first character; any more come from the layout alone.
  uint8_t scan = from == Expect::kKeyText ? expect_scan_ : 0;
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
  held_mod_ = 0;
  held_.reset();
}
