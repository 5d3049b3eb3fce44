// Appending little-endian numbers to a file image, as the data files store them.
#pragma once

#include <cstdint>
#include <vector>

// Appends one byte.
inline void PutU8(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value));
}
// Appends a 16-bit number, low byte first.
inline void PutU16(std::vector<uint8_t>& out, unsigned value) {
  PutU8(out, value & 0xFF);
  PutU8(out, (value >> 8) & 0xFF);
}
// Appends a 32-bit number, low byte first.
inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}
// Writes a 32-bit number over four bytes already in the image, at `at`.
inline void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
