// The US PC keyboard's key table: characters and key names to BIOS buffer entries.
#include "hosts/kit/pckeys.h"

#include <array>
#include <cstddef>

namespace {

// Each key of the typing area with its unshifted and shifted character.
struct TypingKey {
  char plain, shifted;
  // Both characters of a key share this code, so only the character tells shifted from unshifted.
  uint8_t scan;
};

// The 95 characters 32 to 126 each belong to exactly one entry, so search order does not matter.
// Keep the size equal to the entries listed: a spare one would be zero-filled and make
// PcKeyForChar accept character 0.
constexpr std::array<TypingKey, 48> kTypingKeys = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
}};

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Keys with code 0 are told apart by scan code alone. F11 and F12 do not continue the run that
// ends at 0x44 for F10.
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"Enter", {13, 0x1C}}, {"Esc", {27, 0x01}},   {"Backspace", {8, 0x0E}}, {"Tab", {9, 0x0F}},
    {"Space", {32, 0x39}}, {"Left", {0, 0x4B}},   {"Right", {0, 0x4D}},     {"Up", {0, 0x48}},
    {"Down", {0, 0x50}},   {"Home", {0, 0x47}},   {"End", {0, 0x4F}},       {"PgUp", {0, 0x49}},
    {"PgDn", {0, 0x51}},   {"Insert", {0, 0x52}}, {"Delete", {0, 0x53}},    {"F1", {0, 0x3B}},
    {"F2", {0, 0x3C}},     {"F3", {0, 0x3D}},     {"F4", {0, 0x3E}},        {"F5", {0, 0x3F}},
    {"F6", {0, 0x40}},     {"F7", {0, 0x41}},     {"F8", {0, 0x42}},        {"F9", {0, 0x43}},
    {"F10", {0, 0x44}},    {"F11", {0, 0x85}},    {"F12", {0, 0x86}},
}};

// Folds ASCII letters only, whatever the locale; other bytes pass through unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range below and stop "F1" from matching "F10".
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<PcKey> PcKeyForChar(unsigned char c) {
  for (const TypingKey& key : kTypingKeys) {
    if (static_cast<unsigned char>(key.plain) == c ||
        static_cast<unsigned char>(key.shifted) == c) {
      // The code is the character asked for, not the key's plain one: 'a' gives {97, 0x1E} and 'A'
      // gives {65, 0x1E}.
      return PcKey{c, key.scan};
    }
  }
  return std::nullopt;
}

std::optional<PcKey> PcKeyForName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    // "pgup" finds "PgUp" and gives {0, 0x49}; an abbreviation or an empty name matches nothing.
    if (EqualsIgnoringCase(key.name, name)) return key.key;
  }
  return std::nullopt;
}
