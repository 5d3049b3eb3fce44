// Little-endian numbers in byte buffers, as the data files and saved images store them: read
// and stored in place (the caller has checked that the bytes are there), or appended to a
// file image that is being built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The 16-bit number at At.
inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The 32-bit number at At.
inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(ReadU16(bytes, at)) |
         (static_cast<uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

// Stores a 16-bit number at At.
inline void WriteU16(std::span<uint8_t> bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Stores a 32-bit number at At.
inline void WriteU32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
  WriteU16(bytes, at, static_cast<uint16_t>(value));
  WriteU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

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
