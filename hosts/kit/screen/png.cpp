// PNG files of palette images through libspng: the 8-bit writer and the checking reader.
#include "hosts/kit/screen/png.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "hosts/kit/output/atomicfile.h"

namespace {

constexpr size_t kMaxFileBytes = size_t{64} << 20;  // more than any image we accept needs

// The IEND chunk every whole PNG file ends with: libspng stops reading after the image data,
// so a file cut after it, or damaged there, is caught here.
constexpr uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

bool WellFormed(const PalettePng& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  if (int64_t{image.width} * image.height > kPngMaxPixels) return false;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) return false;
  if (image.palette.empty() || image.palette.size() > 256) return false;
  return std::all_of(image.pixels.begin(), image.pixels.end(),
                     [&](uint8_t index) { return index < image.palette.size(); });
}

}  // namespace

std::vector<uint8_t> EncodePalettePng(const PalettePng& image) {
  if (!WellFormed(image)) return {};
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_plte plte{};
  plte.n_entries = static_cast<uint32_t>(image.palette.size());
  for (size_t i = 0; i < image.palette.size(); ++i) {
    plte.entries[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b, 255};
  }
  if (spng_set_ihdr(ctx.get(), &ihdr) || spng_set_plte(ctx.get(), &plte)) return {};
  if (spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                        SPNG_ENCODE_FINALIZE)) {
    return {};
  }
  size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer || error) {
    std::free(buffer);
    return {};
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  std::vector<uint8_t> png(bytes, bytes + length);
  std::free(buffer);
  return png;
}

bool WritePalettePng(const std::string& path, const PalettePng& image, std::string* reason) {
  std::string why;
  const std::vector<uint8_t> png = EncodePalettePng(image);
  const bool written = png.empty() ? (why = "not a valid palette image", false)
                                   : WriteFileAtomically(path, png, why);
  if (!written && reason) *reason = why;
  return written;
}

std::optional<PalettePng> DecodePalettePng(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof kEnd ||
      !std::equal(std::begin(kEnd), std::end(kEnd), bytes.end() - sizeof kEnd)) {
    return std::nullopt;
  }
  Context ctx(spng_ctx_new(0));
  if (!ctx) return std::nullopt;
  // Damage is never repaired: a wrong checksum anywhere fails the file.
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), 1u << 24, 1u << 24);
  spng_set_chunk_limits(ctx.get(), kMaxFileBytes, kMaxFileBytes);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return std::nullopt;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr)) return std::nullopt;
  if (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED || ihdr.interlace_method != 0) return std::nullopt;
  if (int64_t{ihdr.width} * ihdr.height > kPngMaxPixels) return std::nullopt;
  spng_plte plte{};
  if (spng_get_plte(ctx.get(), &plte) || plte.n_entries == 0) return std::nullopt;

  size_t size = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &size)) return std::nullopt;
  std::vector<uint8_t> packed(size);
  if (spng_decode_image(ctx.get(), packed.data(), packed.size(), SPNG_FMT_PNG, 0)) {
    return std::nullopt;
  }
  // The rest of the file, checksums included, up to its end.
  if (spng_decode_chunks(ctx.get())) return std::nullopt;

  PalettePng image;
  image.width = static_cast<int>(ihdr.width);
  image.height = static_cast<int>(ihdr.height);
  for (uint32_t i = 0; i < plte.n_entries; ++i) {
    image.palette.push_back({plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
  }
  // Rows come as the file packs them: 8 / depth pixels a byte, the leftmost in the high bits.
  const unsigned depth = ihdr.bit_depth;
  const size_t width = ihdr.width, height = ihdr.height;
  const size_t rowBytes = (width * depth + 7) / 8;
  if (packed.size() < rowBytes * height) return std::nullopt;
  const unsigned mask = (1u << depth) - 1;
  image.pixels.resize(width * height);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = packed.data() + y * rowBytes;
    for (size_t x = 0; x < width; ++x) {
      const size_t bit = x * depth;
      const unsigned shift = 8u - depth - static_cast<unsigned>(bit % 8);
      const uint8_t index = static_cast<uint8_t>((row[bit / 8] >> shift) & mask);
      if (index >= image.palette.size()) return std::nullopt;
      image.pixels[y * width + x] = index;
    }
  }
  return image;
}

std::optional<PalettePng> ReadPalettePng(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  char buffer[1 << 16];
  while (file) {
    file.read(buffer, sizeof buffer);
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    if (bytes.size() + static_cast<size_t>(got) > kMaxFileBytes) return std::nullopt;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (file.bad()) return std::nullopt;
  return DecodePalettePng(bytes);
}
