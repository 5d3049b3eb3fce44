// The entry box's two BIOS services: a millisecond wait and the emptying of the key buffer.
#pragma once

#include <cstdint>

// Waits Ms milliseconds through the BIOS wait service (interrupt 15h, function 86h).
void BiosDelay(uint16_t Ms);

// Empties the BIOS type-ahead buffer by setting its tail pointer to its head pointer.
void FlushKeyboard();
