// The browser's key events for the PC keyboard rules: KeyboardEvent.code names to HID usage
// codes after the UI Events code values (the writing system keys, the function keys, the
// control pad, the arrow pad, the numpad and the modifiers), and the modifiers' sides.
#include "hosts/web/browserkeys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "hosts/kit/keyboard/cp437.h"
#include "hosts/kit/keyboard/hidusage.h"

namespace {

constexpr auto kCodes = std::to_array<std::pair<std::string_view, uint16_t>>({
    // The writing system keys, as a US keyboard labels them. The ISO key beside Enter is
    // "Backslash" as well; the one beside left Shift is "IntlBackslash".
    {"KeyA", hid::kA},
    {"KeyB", hid::kB},
    {"KeyC", hid::kC},
    {"KeyD", hid::kD},
    {"KeyE", hid::kE},
    {"KeyF", hid::kF},
    {"KeyG", hid::kG},
    {"KeyH", hid::kH},
    {"KeyI", hid::kI},
    {"KeyJ", hid::kJ},
    {"KeyK", hid::kK},
    {"KeyL", hid::kL},
    {"KeyM", hid::kM},
    {"KeyN", hid::kN},
    {"KeyO", hid::kO},
    {"KeyP", hid::kP},
    {"KeyQ", hid::kQ},
    {"KeyR", hid::kR},
    {"KeyS", hid::kS},
    {"KeyT", hid::kT},
    {"KeyU", hid::kU},
    {"KeyV", hid::kV},
    {"KeyW", hid::kW},
    {"KeyX", hid::kX},
    {"KeyY", hid::kY},
    {"KeyZ", hid::kZ},
    {"Digit1", hid::kDigit1},
    {"Digit2", hid::kDigit2},
    {"Digit3", hid::kDigit3},
    {"Digit4", hid::kDigit4},
    {"Digit5", hid::kDigit5},
    {"Digit6", hid::kDigit6},
    {"Digit7", hid::kDigit7},
    {"Digit8", hid::kDigit8},
    {"Digit9", hid::kDigit9},
    {"Digit0", hid::kDigit0},
    {"Enter", hid::kEnter},
    {"Escape", hid::kEscape},
    {"Backspace", hid::kBackspace},
    {"Tab", hid::kTab},
    {"Space", hid::kSpace},
    {"Minus", hid::kMinus},
    {"Equal", hid::kEquals},
    {"BracketLeft", hid::kLeftBracket},
    {"BracketRight", hid::kRightBracket},
    {"Backslash", hid::kBackslash},
    {"Semicolon", hid::kSemicolon},
    {"Quote", hid::kApostrophe},
    {"Backquote", hid::kGrave},
    {"Comma", hid::kComma},
    {"Period", hid::kPeriod},
    {"Slash", hid::kSlash},
    {"CapsLock", hid::kCapsLock},
    {"IntlBackslash", hid::kNonUsBackslash},
    {"ContextMenu", hid::kApplication},
    {"IntlYen", hid::kInternational3},
    // The function keys and the control pad.
    {"F1", hid::kF1},
    {"F2", hid::kF2},
    {"F3", hid::kF3},
    {"F4", hid::kF4},
    {"F5", hid::kF5},
    {"F6", hid::kF6},
    {"F7", hid::kF7},
    {"F8", hid::kF8},
    {"F9", hid::kF9},
    {"F10", hid::kF10},
    {"F11", hid::kF11},
    {"F12", hid::kF12},
    {"F13", hid::kF13},
    {"PrintScreen", hid::kPrintScreen},
    {"ScrollLock", hid::kScrollLock},
    {"Pause", hid::kPause},
    {"Insert", hid::kInsert},
    {"Home", hid::kHome},
    {"PageUp", hid::kPageUp},
    {"Delete", hid::kDelete},
    {"End", hid::kEnd},
    {"PageDown", hid::kPageDown},
    // The arrow pad.
    {"ArrowRight", hid::kRight},
    {"ArrowLeft", hid::kLeft},
    {"ArrowDown", hid::kDown},
    {"ArrowUp", hid::kUp},
    // The numpad.
    {"NumLock", hid::kNumLock},
    {"NumpadDivide", hid::kKeypadDivide},
    {"NumpadMultiply", hid::kKeypadMultiply},
    {"NumpadSubtract", hid::kKeypadMinus},
    {"NumpadAdd", hid::kKeypadPlus},
    {"NumpadEnter", hid::kKeypadEnter},
    {"Numpad1", hid::kKeypad1},
    {"Numpad2", hid::kKeypad2},
    {"Numpad3", hid::kKeypad3},
    {"Numpad4", hid::kKeypad4},
    {"Numpad5", hid::kKeypad5},
    {"Numpad6", hid::kKeypad6},
    {"Numpad7", hid::kKeypad7},
    {"Numpad8", hid::kKeypad8},
    {"Numpad9", hid::kKeypad9},
    {"Numpad0", hid::kKeypad0},
    {"NumpadDecimal", hid::kKeypadPeriod},
    // The modifiers; older browsers name the logo keys OSLeft and OSRight.
    {"ControlLeft", hid::kLeftCtrl},
    {"ShiftLeft", hid::kLeftShift},
    {"AltLeft", hid::kLeftAlt},
    {"MetaLeft", hid::kLeftGui},
    {"OSLeft", hid::kLeftGui},
    {"ControlRight", hid::kRightCtrl},
    {"ShiftRight", hid::kRightShift},
    {"AltRight", hid::kRightAlt},
    {"MetaRight", hid::kRightGui},
    {"OSRight", hid::kRightGui},
});

// Each modifier key's KeyMod bit.
constexpr auto kModifierKeys = std::to_array<std::pair<uint16_t, uint16_t>>({
    {hid::kLeftShift, kModLeftShift},
    {hid::kRightShift, kModRightShift},
    {hid::kLeftCtrl, kModLeftCtrl},
    {hid::kRightCtrl, kModRightCtrl},
    {hid::kLeftAlt, kModLeftAlt},
    {hid::kRightAlt, kModRightAlt},
    {hid::kLeftGui, kModLeftGui},
    {hid::kRightGui, kModRightGui},
});

// A held modifier group (Both: its two KeyMod bits) on the side seen going down, else the left.
uint16_t Side(uint16_t sides, uint16_t both, uint16_t left) {
  return (sides & both) ? (sides & both) : left;
}

// The keys a soft keyboard may send without a physical key's code, by their key value.
constexpr auto kKeysWithoutCode = std::to_array<std::pair<std::string_view, uint16_t>>({
    {"Backspace", hid::kBackspace},
    {"Enter", hid::kEnter},
    {"Tab", hid::kTab},
    {"Escape", hid::kEscape},
});

}  // namespace

uint16_t HidUsageForCode(std::string_view code) {
  const auto found = std::find_if(kCodes.begin(), kCodes.end(),
                                  [code](const auto& entry) { return entry.first == code; });
  return found == kCodes.end() ? uint16_t{hid::kNone} : found->second;
}

KeyEvent BrowserKeys::Event(std::string_view code, std::string_view key, uint16_t mods, bool down) {
  KeyEvent event;
  event.usage = HidUsageForCode(code);
  if (code.empty()) {
    for (const auto& [name, usage] : kKeysWithoutCode) {
      if (name == key) event.usage = usage;
    }
  }
  for (const auto& [usage, bit] : kModifierKeys) {
    if (usage != event.usage) continue;
    sides_ = down ? (sides_ | bit) : (sides_ & ~bit);
  }
  // The layout's character on the key: the key's one character, lower case as a key cap
  // shows letters.
  const std::vector<char32_t> characters = DecodeUtf8(key);
  if (characters.size() == 1) {
    const char32_t c = characters[0];
    event.layout = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  }
  // Some systems report AltGr as Ctrl and Alt held as well; it is AltGr alone.
  if (mods & kBrowserAltGraph) mods &= ~(kBrowserCtrl | kBrowserAlt);
  if (mods & kBrowserShift) event.mods |= Side(sides_, kModShift, kModLeftShift);
  if (mods & kBrowserCtrl) event.mods |= Side(sides_, kModCtrl, kModLeftCtrl);
  if (mods & kBrowserAlt) event.mods |= Side(sides_, kModAlt, kModLeftAlt);
  if (mods & kBrowserAltGraph) event.mods |= kModRightAlt;
  if (mods & kBrowserMeta) event.mods |= Side(sides_, kModLeftGui | kModRightGui, kModLeftGui);
  if (mods & kBrowserNumLock) event.mods |= kModNumLock;
  if (mods & kBrowserCapsLock) event.mods |= kModCapsLock;
  return event;
}
