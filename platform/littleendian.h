// Little-endian numbers in byte buffers, read and written a byte at a time, as the data files
// and saved images store them; the caller has checked that the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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
