// Loader of the graphics driver file EGAVGA.BGI: checks every field, reading the bytes one by
// one, and hands back the modes and palette only when the whole file is well formed.
#include "platform/formats/driverfile.h"

#include <algorithm>
#include <cstddef>

#include "platform/formats/littleendian.h"

namespace {

// Converts between a DriverInfo and its packed file form, in both directions. The form is a
// 16-byte header, one 8-byte record per mode and 48 palette bytes, with no gaps. Limits on the
// values are enforced only in ParseDriverFile; EncodeDriverFile writes what it is given.
constexpr size_t kHeaderSize = 16;
constexpr size_t kModeSize = 8;
constexpr size_t kPaletteSize = 16;
constexpr size_t kMaxModes = 8;

}  // namespace

std::optional<DriverInfo> ParseDriverFile(std::span<const uint8_t> bytes) {
  // Must come first: the header reads below use fixed offsets up to byte 15.
  if (bytes.size() < kHeaderSize) return std::nullopt;
  if (!std::equal(kDriverMagic.begin(), kDriverMagic.end(), bytes.begin())) return std::nullopt;
  if (ReadU16(bytes, 4) != kDriverVersion) return std::nullopt;
  if (ReadU16(bytes, 6) != kHeaderSize) return std::nullopt;
  if (ReadU32(bytes, 8) != bytes.size()) return std::nullopt;
  const size_t modeCount = bytes[14];
  if (modeCount < 1 || modeCount > kMaxModes) return std::nullopt;
  if (bytes[15] != kPaletteSize) return std::nullopt;
  const size_t paletteAt = kHeaderSize + kModeSize * modeCount;
  // The mode count fixes the exact length: 2 modes put the palette at 16 + 8 * 2 = 32 and the end
  // at 80. Requiring equality rejects truncated files and trailing bytes, and keeps the reads in
  // both loops within bounds.
  if (bytes.size() != paletteAt + 3 * kPaletteSize) return std::nullopt;

  DriverInfo info;
  info.driverNumber = ReadU16(bytes, 12);
  for (size_t i = 0; i < modeCount; ++i) {
    const size_t at = kHeaderSize + kModeSize * i;
    const DriverMode mode{ReadU16(bytes, at), ReadU16(bytes, at + 2), ReadU16(bytes, at + 4),
                          ReadU16(bytes, at + 6)};
    if (mode.width < 1 || mode.width > 640) return std::nullopt;
    if (mode.height < 1 || mode.height > 480) return std::nullopt;
    if (mode.colours != 16) return std::nullopt;
    // Mode numbers must be unique; with at most 8 modes a linear search is enough.
    for (const DriverMode& earlier : info.modes) {
      if (earlier.number == mode.number) return std::nullopt;
    }
    info.modes.push_back(mode);
  }
  for (size_t c = 0; c < kPaletteSize; ++c) {
    const size_t at = paletteAt + 3 * c;
    // VGA DAC components are 6 bits wide, so 63 is full intensity.
    if (bytes[at] > 63 || bytes[at + 1] > 63 || bytes[at + 2] > 63) return std::nullopt;
    info.palette[c] = DacColour{bytes[at], bytes[at + 1], bytes[at + 2]};
  }
  return info;
}

std::vector<uint8_t> EncodeDriverFile(const DriverInfo& driver) {
  std::vector<uint8_t> out(kDriverMagic.begin(), kDriverMagic.end());
  PutU16(out, kDriverVersion);
  PutU16(out, 16);  // header size
  PutU32(out, 0);   // file size, set below
  PutU16(out, driver.driverNumber);
  PutU8(out, static_cast<unsigned>(driver.modes.size()));
  PutU8(out, static_cast<unsigned>(driver.palette.size()));
  for (const DriverMode& mode : driver.modes) {
    PutU16(out, mode.number);
    PutU16(out, mode.width);
    PutU16(out, mode.height);
    PutU16(out, mode.colours);
  }
  for (const DacColour& colour : driver.palette) {
    PutU8(out, colour.red);
    PutU8(out, colour.green);
    PutU8(out, colour.blue);
  }
  // The total is known only now, so it replaces the zero at offset 8, where the parser compares it
  // with the real length.
  WriteU32(out, 8, static_cast<uint32_t>(out.size()));
  return out;
}
