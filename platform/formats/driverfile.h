// The graphics driver file EGAVGA.BGI: what a driver offers (its video modes and palette),
// the loader that checks every field of the file before the kernel uses any of it, and the
// writer that tools/ makes the file with.
//
// Layout (version 1, all numbers little-endian):
//   offset size  field
//   0      4     magic "EBGD"
//   4      2     version, 1
//   6      2     header size, 16 (bytes before the mode table)
//   8      4     file size, the whole file in bytes
//   12     2     driver number (9: VGA)
//   14     1     mode count, 1 to 8
//   15     1     palette size, 16
//   16     8×n   modes: mode number, width, height, colours (four 16-bit numbers)
//   ...    3×16  palette: red, green, blue of each colour number, 6-bit DAC values 0 to 63
// Widths run from 1 to 640, heights from 1 to 480, colours are 16, mode numbers are distinct.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One video mode a driver can set.
struct DriverMode {
  uint16_t number = 0;   // the mode number InitGraph asks for
  uint16_t width = 0;    // pixels per row
  uint16_t height = 0;   // rows
  uint16_t colours = 0;  // colour numbers, always 16
};

// One palette entry as the VGA DAC holds it: 6 bits a component.
struct DacColour {
  uint8_t red = 0, green = 0, blue = 0;
};

// Everything a valid driver file says.
struct DriverInfo {
  uint16_t driverNumber = 0;            // the graphics driver it serves
  std::vector<DriverMode> modes;        // the modes it can set
  std::array<DacColour, 16> palette{};  // colour number to DAC colour
};

constexpr std::array<uint8_t, 4> kDriverMagic = {'E', 'B', 'G', 'D'};  // first four bytes
constexpr uint16_t kDriverVersion = 1;                                 // the version read here

// The driver a file describes, or nothing when any field is missing, short or out of range.
std::optional<DriverInfo> ParseDriverFile(std::span<const uint8_t> bytes);

// The file bytes of Driver (at most 8 modes; a palette of 16); ParseDriverFile reads them back.
std::vector<uint8_t> EncodeDriverFile(const DriverInfo& driver);

// 8-bit intensity of a 6-bit DAC component (0..63 to 0..255), as a VGA's DAC puts it out.
inline uint8_t DacTo8Bit(uint8_t component) {
  return static_cast<uint8_t>((component << 2) | (component >> 4));
}
