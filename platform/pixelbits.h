// Eight pixels of one bit each, as a byte (bit 7 the leftmost), spread to eight bytes of one
// pixel each, read and written as one 64-bit word: the table that bit planes, glyph rows and
// masks go through.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The words below are laid out in memory as pixels are: byte i of a word is pixel i.
static_assert(std::endian::native == std::endian::little, "pixel words are little-endian");

// Every byte of a word at once: kEachByte * b repeats b in all eight.
constexpr uint64_t kEachByte = 0x0101010101010101u;

// Byte B's eight bits as a word: byte i is 1 when bit 7 - i of B is set, else 0.
constexpr std::array<uint64_t, 256> kBitsToBytes = [] {
  std::array<uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) {
      if (b & (0x80u >> i)) table[b] |= uint64_t{1} << (8 * i);
    }
  }
  return table;
}();

// The other way: bit 0 of each byte of Word gathered into one byte, byte 0's in bit 7. The
// product puts byte i's bit at bit 63 - i, and no two of its terms meet or carry.
constexpr uint8_t BytesToBits(uint64_t word) {
  return static_cast<uint8_t>(((word & kEachByte) * 0x8040201008040201u) >> 56);
}

// Eight pixels from memory and back, wherever they lie.
inline uint64_t LoadPixels(const uint8_t* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
inline void StorePixels(uint8_t* at, uint64_t word) {
  std::memcpy(at, &word, sizeof word);
}
