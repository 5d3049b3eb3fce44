// Key names through the PC keyboard rules: a name is parsed into modifiers and a physical key,
// which a fresh PcKeyboard then sees go down (with the text the US layout types for it).
#include "hosts/kit/keyboard/keynames.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "hosts/kit/keyboard/pckeyboard.h"

namespace {

// The keys known by a word rather than by their character.
struct WordKey {
  std::string_view name;
  hid::Usage usage;
  char us;  // the unshifted US character the key types, 0 for none
};

constexpr auto kWordKeys = std::to_array<WordKey>({
    {"Enter", hid::kEnter, 0},
    {"Esc", hid::kEscape, 0},
    {"Backspace", hid::kBackspace, 0},
    {"Tab", hid::kTab, 0},
    {"Space", hid::kSpace, ' '},
    {"Left", hid::kLeft, 0},
    {"Right", hid::kRight, 0},
    {"Up", hid::kUp, 0},
    {"Down", hid::kDown, 0},
    {"Home", hid::kHome, 0},
    {"End", hid::kEnd, 0},
    {"PgUp", hid::kPageUp, 0},
    {"PgDn", hid::kPageDown, 0},
    {"Insert", hid::kInsert, 0},
    {"Delete", hid::kDelete, 0},
    {"F1", hid::kF1, 0},
    {"F2", hid::kF2, 0},
    {"F3", hid::kF3, 0},
    {"F4", hid::kF4, 0},
    {"F5", hid::kF5, 0},
    {"F6", hid::kF6, 0},
    {"F7", hid::kF7, 0},
    {"F8", hid::kF8, 0},
    {"F9", hid::kF9, 0},
    {"F10", hid::kF10, 0},
    {"F11", hid::kF11, 0},
    {"F12", hid::kF12, 0},
    {"Break", hid::kPause, 0},
    {"PrintScreen", hid::kPrintScreen, 0},
});

// Other names people give the same keys: the browser's key values, X's key symbols and the
// usual abbreviations. A name is read through them; recordings write the names above.
constexpr auto kOtherNames = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"Escape", "Esc"},
    {"Return", "Enter"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDn"},
    {"Ins", "Insert"},
    {"Del", "Delete"},
    {"Pause", "Break"},
    {"Print", "PrintScreen"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
});

// The keys known by their character, in the order names are looked for.
constexpr std::string_view kCharacterKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-=[]\\;'`,./";

// The modifiers a name may start with, each followed by a hyphen.
constexpr auto kModifiers = std::to_array<std::pair<std::string_view, uint16_t>>({
    {"Shift", kModLeftShift},
    {"Ctrl", kModLeftCtrl},
    {"Control", kModLeftCtrl},
    {"Alt", kModLeftAlt},
});

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A physical key and the US character it types unshifted (0 for none).
struct PhysicalKey {
  hid::Usage usage = hid::kNone;
  char us = 0;
};

std::optional<PhysicalKey> KeyNamed(std::string_view name) {
  for (const auto& [other, named] : kOtherNames) {
    if (EqualsIgnoringCase(other, name)) name = named;
  }
  for (const WordKey& key : kWordKeys) {
    if (EqualsIgnoringCase(key.name, name)) return PhysicalKey{key.usage, key.us};
  }
  if (name.size() == 1) {
    const char us = Lower(name[0]);
    const char upper = us >= 'a' && us <= 'z' ? static_cast<char>(us - 'a' + 'A') : us;
    if (kCharacterKeys.find(upper) != std::string_view::npos) return PhysicalKey{UsKeyFor(us), us};
  }
  return std::nullopt;
}

// The key going down with Mods held, and the text the US layout types with it.
std::vector<KeyAction> Press(const PhysicalKey& key, uint16_t mods) {
  PcKeyboard keyboard;
  KeyEvent event{key.usage, static_cast<char32_t>(key.us), mods};
  std::vector<KeyAction> actions = keyboard.KeyDown(event, false);
  if (key.us) {
    const char typed = (mods & kModShift) ? ShiftedUsChar(key.us) : key.us;
    for (const KeyAction& action : keyboard.TextInput(std::string_view(&typed, 1))) {
      actions.push_back(action);
    }
  }
  keyboard.KeyUp(event);
  return actions;
}

uint16_t Combined(PcKey key) {
  return static_cast<uint16_t>(key.code << 8 | key.scan);
}

}  // namespace

std::optional<std::vector<KeyAction>> KeyActionsForName(std::string_view name) {
  uint16_t mods = 0;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [word, bit] : kModifiers) {
      const size_t n = word.size();
      if (name.size() > n + 1 && name[n] == '-' && EqualsIgnoringCase(name.substr(0, n), word)) {
        if (mods & bit) return std::nullopt;
        mods |= bit;
        name.remove_prefix(n + 1);
        more = true;
      }
    }
  }
  const std::optional<PhysicalKey> key = KeyNamed(name);
  if (!key) return std::nullopt;
  return Press(*key, mods);
}

std::string KeyNameFor(PcKey key) {
  // Every name with at most one modifier, by the entry it alone enters; the first name found
  // for an entry is kept.
  static const std::map<uint16_t, std::string> kNames = [] {
    const std::vector<std::string> bases = KeyNames();
    std::map<uint16_t, std::string> names;
    for (const std::string_view prefix : {"", "Shift-", "Ctrl-", "Alt-"}) {
      for (const std::string& base : bases) {
        const std::string name = std::string(prefix) + base;
        const std::vector<KeyAction> actions = *KeyActionsForName(name);
        if (actions.size() == 1 && actions[0].kind == KeyAction::Kind::kKey) {
          names.emplace(Combined(actions[0].key), name);
        }
      }
    }
    return names;
  }();
  const auto it = kNames.find(Combined(key));
  return it == kNames.end() ? std::string() : it->second;
}

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (const WordKey& word : kWordKeys) names.emplace_back(word.name);
  for (char c : kCharacterKeys) names.emplace_back(1, c);
  return names;
}

std::vector<std::pair<std::string, std::string>> OtherKeyNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& [other, named] : kOtherNames) names.emplace_back(other, named);
  return names;
}

std::vector<std::pair<std::string, std::string>> ModifierNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& [word, bit] : kModifiers) {
    // A modifier's own name is the first one of its bit.
    const auto own =
        std::find_if(kModifiers.begin(), kModifiers.end(),
                     [bit = bit](const auto& modifier) { return modifier.second == bit; });
    names.emplace_back(word, own->first);
  }
  return names;
}
