// The keyboard and speaker service over the emulated BIOS.
#include "platform/crt.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hostcall.h"

namespace {

// The scan code of the last key that came without a character code, until it is read.
uint8_t owedScanCode = 0;

// A Ctrl-Break seen since the last poll ends the program as DOS does: "^C" and a line break
// through the BIOS teletype at its cursor (colour 7, as DOS writes), then exit code 255.
void CheckBreak() {
  if (!BiosBreakPending()) return;
  BiosClearBreak();
  for (const uint8_t c : {'^', 'C', '\r', '\n'}) {
    Registers r;
    r.AX = static_cast<uint16_t>(0x0E00 | c);
    r.BX = 0x0007;
    Intr(0x10, r);
  }
  Halt(255);
}

}  // namespace

bool KeyPressed() {
  CheckBreak();
  if (owedScanCode != 0) return true;
  Registers r;
  r.AX = 0x0100;
  Intr(0x16, r);
  return (r.Flags & kZeroFlag) == 0;
}

unsigned char ReadKey() {
  CheckBreak();
  if (owedScanCode != 0) {
    const uint8_t scan = owedScanCode;
    owedScanCode = 0;
    return scan;
  }
  Registers r;
  r.AX = 0x0000;
  Intr(0x16, r);
  CheckBreak();
  const uint8_t code = static_cast<uint8_t>(r.AX);
  if (code == 0) owedScanCode = static_cast<uint8_t>(r.AX >> 8);
  return code;
}

void Sound(uint16_t Hz) {
  CurrentHost().Speaker(Hz);
}

void NoSound() {
  CurrentHost().Speaker(0);
}

void CrtReset() {
  owedScanCode = 0;
}
