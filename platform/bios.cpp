// The emulated PC BIOS: low memory, the keyboard buffer ring, and interrupts 10h, 15h and 16h.
//
// Index
//   Low memory        the bytes below 0050:0000 and MemW/Mem over them
//   Keyboard          the 16-word ring at 0040:001E with head 0040:001A and tail 0040:001C
//   Video teletype    interrupt 10h: characters drawn in graphics modes, cursor position
//   Interrupts        the dispatcher: 10h, 15h function 86h, 16h functions 00h and 01h
#include "platform/bios.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/dos.h"
#include "platform/font8x8.h"
#include "platform/hostcall.h"
#include "platform/video.h"

//=== Low memory =================================================================================

namespace {

constexpr uint32_t kLowMemoryBytes = 0x500;  // interrupt vectors and BIOS data area
uint8_t lowMemory[kLowMemoryBytes];

// BIOS data area fields, as offsets in segment 0040h.
constexpr uint16_t kVideoModeOfs = 0x49;    // byte: current video mode
constexpr uint16_t kColumnsOfs = 0x4A;      // word: text columns
constexpr uint16_t kCursorOfs = 0x50;       // word: page 0 cursor, column low, row high
constexpr uint16_t kBufferHeadOfs = 0x1A;   // word: next key to read
constexpr uint16_t kBufferTailOfs = 0x1C;   // word: where the next key goes
constexpr uint16_t kBufferStartOfs = 0x80;  // word: first byte of the ring
constexpr uint16_t kBufferEndOfs = 0x82;    // word: just past the ring
constexpr uint16_t kBreakFlagOfs = 0x71;    // byte: bit 7 set by Ctrl-Break
constexpr uint16_t kRowsOfs = 0x84;         // byte: text rows minus one
constexpr uint16_t kCharHeightOfs = 0x85;   // word: character height in scan lines

uint32_t Linear(uint16_t seg, uint16_t ofs) {
  return (uint32_t{seg} << 4) + ofs;
}

void CheckAddress(uint32_t address, uint32_t size) {
  if (address + size > kLowMemoryBytes) RunError(216);  // general protection fault
}

uint16_t Word40(uint16_t ofs) {
  return MemW(0x40, ofs);
}
void SetWord40(uint16_t ofs, uint16_t value) {
  MemW(0x40, ofs) = value;
}

}  // namespace

MemWord::operator uint16_t() const {
  CheckAddress(address_, 2);
  return static_cast<uint16_t>(lowMemory[address_] | (lowMemory[address_ + 1] << 8));
}

MemWord& MemWord::operator=(uint16_t value) {
  CheckAddress(address_, 2);
  lowMemory[address_] = static_cast<uint8_t>(value);
  lowMemory[address_ + 1] = static_cast<uint8_t>(value >> 8);
  return *this;
}

MemWord MemW(uint16_t Seg, uint16_t Ofs) {
  return MemWord(Linear(Seg, Ofs));
}

uint8_t& Mem(uint16_t Seg, uint16_t Ofs) {
  const uint32_t address = Linear(Seg, Ofs);
  CheckAddress(address, 1);
  return lowMemory[address];
}

void BiosReset() {
  std::memset(lowMemory, 0, sizeof lowMemory);
  Mem(0x40, kVideoModeOfs) = 3;
  SetWord40(kColumnsOfs, 80);
  Mem(0x40, kRowsOfs) = 24;
  SetWord40(kCharHeightOfs, 16);
  SetWord40(kBufferStartOfs, 0x1E);
  SetWord40(kBufferEndOfs, 0x3E);
  SetWord40(kBufferHeadOfs, 0x1E);
  SetWord40(kBufferTailOfs, 0x1E);
}

//=== Keyboard ===================================================================================

namespace {

// The ring position after Ofs. The pointers are read from the data area each time, so a
// program that rewrites head or tail (as FlushKeyboard does) is obeyed, and pointers it
// sets outside the ring are brought back to its start.
uint16_t NextInRing(uint16_t ofs) {
  const uint16_t start = Word40(kBufferStartOfs), end = Word40(kBufferEndOfs);
  ofs = static_cast<uint16_t>(ofs + 2);
  return (ofs >= end || ofs < start) ? start : ofs;
}

bool InRing(uint16_t ofs) {
  return ofs >= Word40(kBufferStartOfs) && ofs + 2 <= Word40(kBufferEndOfs) && (ofs & 1) == 0;
}

bool BufferEmpty() {
  return Word40(kBufferHeadOfs) == Word40(kBufferTailOfs);
}

// Where the next key to read sits; a head pointer outside the ring counts as its start.
uint16_t HeadInRing() {
  const uint16_t head = Word40(kBufferHeadOfs);
  return InRing(head) ? head : Word40(kBufferStartOfs);
}

// Takes the next key from the ring; the ring must not be empty.
uint16_t TakeKey() {
  const uint16_t head = HeadInRing();
  const uint16_t key = Word40(head);
  SetWord40(kBufferHeadOfs, NextInRing(head));
  return key;
}

}  // namespace

void BiosKeyStroke(uint8_t code, uint8_t scan) {
  uint16_t tail = Word40(kBufferTailOfs);
  if (!InRing(tail)) tail = Word40(kBufferStartOfs);
  const uint16_t next = NextInRing(tail);
  if (next == Word40(kBufferHeadOfs)) {  // full: one slot always stays free
    CurrentHost().Beep();
    return;
  }
  SetWord40(tail, static_cast<uint16_t>(code | (scan << 8)));
  SetWord40(kBufferTailOfs, next);
}

void BiosCtrlBreak() {
  SetWord40(kBufferTailOfs, Word40(kBufferHeadOfs));
  BiosKeyStroke(0, 0);
  Mem(0x40, kBreakFlagOfs) |= 0x80;
}

int BiosKeysWaiting() {
  const uint16_t start = Word40(kBufferStartOfs), end = Word40(kBufferEndOfs);
  uint16_t tail = Word40(kBufferTailOfs);
  if (!InRing(tail)) tail = start;
  const int slots = (end - start) / 2;
  if (slots <= 0) return 0;
  return ((tail - HeadInRing()) / 2 % slots + slots) % slots;
}

bool BiosBreakPending() {
  return (Mem(0x40, kBreakFlagOfs) & 0x80) != 0;
}

void BiosClearBreak() {
  Mem(0x40, kBreakFlagOfs) &= 0x7F;
}

//=== Video teletype =============================================================================

namespace {

// Character cells of the graphics modes are 8 pixels wide and 16 high (the 8 x 8 glyphs are
// doubled in height); the cursor moves over 80 x 30 cells at 640 x 480.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

void DrawCell(int column, int row, uint8_t character, uint8_t colour) {
  const Surface screen = VideoSurface();
  const ClipRect clip = WholeSurface(screen);
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = kFont8x8[character][y / 2];
    for (int x = 0; x < kCellWidth; ++x) {
      RasterPixel(screen, clip, column * kCellWidth + x, row * kCellHeight + y,
                  (bits & (0x80 >> x)) ? colour : 0);
    }
  }
  if (ScreenTextWatcher* watcher = CurrentTextWatcher()) {
    const char text = static_cast<char>(character);
    watcher->TextDrawn(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight,
                       std::string_view(&text, 1));
  }
}

// Moves the picture up one row of cells, the new bottom row black.
void ScrollUp() {
  const Surface screen = VideoSurface();
  const int rows = screen.height - kCellHeight;
  std::memmove(screen.pixels, screen.pixels + kCellHeight * screen.pitch, rows * screen.pitch);
  std::memset(screen.pixels + rows * screen.pitch, 0, kCellHeight * screen.pitch);
  if (ScreenTextWatcher* watcher = CurrentTextWatcher()) watcher->ScrolledUp(kCellHeight);
}

void Teletype(uint8_t character, uint8_t colour) {
  const uint16_t cursor = Word40(kCursorOfs);
  int column = cursor & 0xFF, row = cursor >> 8;
  const Surface screen = VideoSurface();
  const int columns = screen.width / kCellWidth, rows = screen.height / kCellHeight;
  switch (character) {
    case 13:
      column = 0;
      break;
    case 10:
      ++row;
      break;
    case 8:
      column = column > 0 ? column - 1 : 0;
      break;
    case 7:
      CurrentHost().Beep();
      break;
    default:
      if (VideoInGraphics()) DrawCell(column, row, character, colour);
      if (++column >= columns) {
        column = 0;
        ++row;
      }
  }
  if (row >= rows) {
    if (VideoInGraphics()) ScrollUp();
    row = rows - 1;
  }
  SetWord40(kCursorOfs, static_cast<uint16_t>(column | (row << 8)));
  VideoChanged();
}

}  // namespace

//=== Interrupts =================================================================================

namespace {

uint8_t High(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}

void VideoService(Registers& r) {
  switch (High(r.AX)) {
    case 0x02:
      SetWord40(kCursorOfs, r.DX);
      break;  // set cursor (page 0)
    case 0x03:
      r.DX = Word40(kCursorOfs);
      r.CX = 0x0607;
      break;  // read cursor
    case 0x0E:
      Teletype(static_cast<uint8_t>(r.AX), static_cast<uint8_t>(r.BX));
      break;
    case 0x0F:  // video state: columns, mode
      r.AX = static_cast<uint16_t>(Mem(0x40, kVideoModeOfs) | (Word40(kColumnsOfs) << 8));
      break;
    default:
      break;
  }
}

void SystemService(Registers& r) {
  if (High(r.AX) != 0x86) {  // only the wait is there
    r.Flags |= kCarryFlag;
    return;
  }
  const uint32_t micros = (uint32_t{r.CX} << 16) | r.DX;
  CurrentHost().Sleep(micros);
  r.Flags &= ~kCarryFlag;
}

void KeyboardService(Registers& r) {
  switch (High(r.AX)) {
    case 0x00:  // wait for a key and take it
      while (BufferEmpty()) CurrentHost().WaitForKey();
      r.AX = TakeKey();
      break;
    case 0x01:  // is a key waiting: zero flag clear and the key in AX, left in the buffer
      if (BufferEmpty()) {
        r.Flags |= kZeroFlag;
      } else {
        r.AX = Word40(HeadInRing());
        r.Flags &= ~kZeroFlag;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void Intr(uint8_t IntNo, Registers& Regs) {
  switch (IntNo) {
    case 0x10:
      VideoService(Regs);
      break;
    case 0x15:
      SystemService(Regs);
      break;
    case 0x16:
      KeyboardService(Regs);
      break;
    default:
      break;
  }
}

// Graphics modes set by the kernel keep the data area's mode byte and cursor in step.
void BiosVideoModeSet(uint8_t mode, int columns, int rows) {
  Mem(0x40, kVideoModeOfs) = mode;
  SetWord40(kColumnsOfs, static_cast<uint16_t>(columns));
  Mem(0x40, kRowsOfs) = static_cast<uint8_t>(rows - 1);
  SetWord40(kCursorOfs, 0);
}
