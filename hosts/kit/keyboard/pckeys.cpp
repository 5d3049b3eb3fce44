// The US PC keyboard's key table: characters to BIOS buffer entries.
#include "hosts/kit/keyboard/pckeys.h"

#include <array>
#include <cstddef>

namespace {

// Each key of the typing area with its unshifted and shifted character.
struct TypingKey {
  char plain, shifted;
  uint8_t scan;
};

// The 48 rows cover the 95 printable ASCII characters once each, space filling both columns of its
// row, so row order cannot change a lookup. Keep the size equal to the rows: a spare one would be
// zero-filled and match character 0.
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

}  // namespace

// The code returned is the character itself and only the scan code comes from the table: '1' gives
// 31h/02h, '!' gives 21h/02h.
std::optional<PcKey> PcKeyForChar(unsigned char c) {
  for (const TypingKey& key : kTypingKeys) {
    if (static_cast<unsigned char>(key.plain) == c ||
        static_cast<unsigned char>(key.shifted) == c) {
      return PcKey{c, key.scan};
    }
  }
  // KeysForText relies on this empty result to enter upper-half codes with scan code 0.
  return std::nullopt;
}

char ShiftedUsChar(char plain) {
  for (const TypingKey& key : kTypingKeys) {
    // Only the unshifted column is compared, so 'A' or '!' comes back unchanged.
    if (key.plain == plain) return key.shifted;
  }
  return plain;
}
