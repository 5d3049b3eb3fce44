// The entry box's two BIOS services: a millisecond wait and the emptying of the key buffer.
#include "entry/biosservices.h"

#include "platform/bios.h"

void BiosDelay(uint16_t Ms) {
  const uint32_t Micros = uint32_t{Ms} * 1000;
  Registers Regs;
  Regs.AX = 0x8600;
  Regs.CX = static_cast<uint16_t>(Micros >> 16);
  Regs.DX = static_cast<uint16_t>(Micros & 0xFFFF);
  Intr(0x15, Regs);  // the carry flag (no wait service) is not looked at
}

void FlushKeyboard() {
  MemW(0x40, 0x1C) = MemW(0x40, 0x1A);
}
