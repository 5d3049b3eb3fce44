// The emulated PC BIOS: its data area in low memory (with the keyboard type-ahead buffer), the
// software interrupts the program and the run-time call (10h video teletype and cursor, 15h
// wait, 16h keyboard), and the keyboard interrupt through which hosts deliver keys.
// Registers, Intr, MemW and Mem are what the program calls, with the names it is written
// against; the rest is the kernel's own and named in the house style (CONTRIBUTING.md).
#pragma once

#include <cstdint>

#include "platform/port.h"

// The processor registers handed to and returned from a software interrupt, by the names the
// original's Dos unit gives them.
struct Registers {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;
};

constexpr uint16_t kCarryFlag = 0x0001;  // set by a service that failed
constexpr uint16_t kZeroFlag = 0x0040;   // set by 16h function 01h when no key waits

// Calls software interrupt IntNo with Regs, as the original's Intr does.
void Intr(uint8_t IntNo, Registers& Regs);

// A word of emulated low memory, readable and writable like the original's MemW[Seg:Ofs].
class MemWord {
 public:
  explicit MemWord(uint32_t address) : address_(address) {}
  operator uint16_t() const;           // reads the word
  MemWord& operator=(uint16_t value);  // writes the word
  MemWord& operator=(const MemWord& other) { return *this = static_cast<uint16_t>(other); }

 private:
  uint32_t address_;
};

// The word at Seg:Ofs; only the interrupt vectors and the BIOS data area (below 0050:0000)
// exist, and any other address stops the program with run-time error 216.
MemWord MemW(uint16_t Seg, uint16_t Ofs);
// The byte at Seg:Ofs, under the same rule.
uint8_t& Mem(uint16_t Seg, uint16_t Ofs);

// ---- The kernel's own ---------------------------------------------------------------------

// The keyboard interrupt (BiosKeyStroke, BiosCtrlBreak) is in the port: hosts deliver keys.
// True while the break flag is raised.
bool BiosBreakPending();
// Lowers the break flag.
void BiosClearBreak();

// Power-on state of the data area: empty buffer, cursor home, text mode 3.
void BiosReset();
// Records in the data area that video mode Mode (Columns x Rows cells) is set; cursor home.
void BiosVideoModeSet(uint8_t mode, int columns, int rows);
