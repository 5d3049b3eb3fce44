// The US PC keyboard as the BIOS reports it: the character code and scan code (set 1)
// that a key press leaves in the BIOS keyboard buffer.
#pragma once

#include <cstdint>
#include <optional>

// One BIOS buffer entry: character code (0 for keys without one) and scan code.
struct PcKey {
  uint8_t code = 0;  // character code
  uint8_t scan = 0;  // scan code of the key
};

// The entry for a printable ASCII character 32..126 typed on the US layout (shifted
// characters carry their key's scan code); nothing for any other code.
std::optional<PcKey> PcKeyForChar(unsigned char c);

// The character Shift makes of the US key whose unshifted character is Plain ('a' gives 'A',
// '1' gives '!'); Plain itself when no key has it unshifted.
char ShiftedUsChar(char plain);
