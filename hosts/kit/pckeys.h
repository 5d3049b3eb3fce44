// The US PC keyboard as the BIOS reports it: the character code and scan code (set 1)
// that a key press leaves in the BIOS keyboard buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// One BIOS buffer entry: character code (0 for keys without one) and scan code.
struct PcKey {
  uint8_t code = 0;  // character code
  uint8_t scan = 0;  // scan code of the key
};

// The entry for a printable ASCII character 32..126 typed on the US layout (shifted
// characters carry their key's scan code); nothing for any other code.
std::optional<PcKey> PcKeyForChar(unsigned char c);

// The entry for a named key, case-insensitive: Enter, Esc, Backspace, Tab, Space, Left,
// Right, Up, Down, Home, End, PgUp, PgDn, Insert, Delete, F1..F12; nothing otherwise.
std::optional<PcKey> PcKeyForName(std::string_view name);
