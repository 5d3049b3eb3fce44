// Fuzz target for the PNG reader: any bytes must decode or fail cleanly, and what decodes
// must be a consistent image that encodes and decodes back the same. Each input is tried
// twice: as it is, and with every chunk CRC it can reach made right, so that mutations get
// past the CRC checks into the inflater, the filters and the pixel unpacking.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/host/png.h"

namespace {

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The input with the CRC of each chunk that fits recomputed, walking from the signature.
std::vector<uint8_t> WithGoodCrcs(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  size_t pos = 8;
  while (pos <= bytes.size() && bytes.size() - pos >= 12) {
    const uint8_t* p = bytes.data() + pos;
    const size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (bytes.size() - pos - 12 < length) break;
    const uint32_t crc = Crc32(p + 4, 4 + length);
    uint8_t* out = bytes.data() + pos + 8 + length;
    out[0] = static_cast<uint8_t>(crc >> 24);
    out[1] = static_cast<uint8_t>(crc >> 16);
    out[2] = static_cast<uint8_t>(crc >> 8);
    out[3] = static_cast<uint8_t>(crc);
    pos += 12 + length;
  }
  return bytes;
}

void Check(std::span<const uint8_t> bytes) {
  const std::optional<PalettePng> image = DecodePalettePng(bytes);
  if (!image) return;
  if (image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<size_t>(image->width) * image->height ||
      image->palette.empty() || image->palette.size() > 256) {
    __builtin_trap();
  }
  for (uint8_t index : image->pixels) {
    if (index >= image->palette.size()) __builtin_trap();
  }
  const std::optional<PalettePng> again = DecodePalettePng(EncodePalettePng(*image));
  if (!again || again->pixels != image->pixels || again->palette.size() != image->palette.size()) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(std::span(data, size));
  const std::vector<uint8_t> repaired = WithGoodCrcs(data, size);
  Check(repaired);
  return 0;
}
