// PNG files of palette images through libspng: the writer, at the fewest bits a pixel the
// palette allows, and the checking reader.
#include "hosts/kit/screen/png.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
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

// Eight bytes as one word, in the processor's byte order.
uint64_t Eight(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

bool WellFormed(const PalettePng& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  if (int64_t{image.width} * image.height > kPngMaxPixels) return false;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) return false;
  if (image.palette.empty() || image.palette.size() > 256) return false;
  // The indices' bits ORed together, eight at a time, bound the largest from above: below the
  // palette's size, every index is. Only a palette whose size is no power of two may need the
  // exact largest.
  const std::vector<uint8_t>& pixels = image.pixels;
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= pixels.size(); i += 8) bits |= Eight(&pixels[i]);
  for (; i < pixels.size(); ++i) bits |= pixels[i];
  for (int shift = 32; shift >= 8; shift /= 2) bits |= bits >> shift;
  if ((bits & 0xFF) < image.palette.size()) return true;
  return *std::max_element(pixels.begin(), pixels.end()) < image.palette.size();
}

// The fewest bits a pixel that hold every index of a palette of Colours entries: 1, 2, 4 or 8.
unsigned DepthFor(size_t colours) {
  unsigned depth = 1;
  while ((size_t{1} << depth) < colours) depth *= 2;
  return depth;
}

// Eight pixels of 4 bits or fewer (at In) as the four bytes a 4-bit row holds them in, the left
// pixel of each pair in the high half: each pair into the low byte of its 16 bits, then the
// four low bytes together.
uint32_t PackEightAtFour(const uint8_t* in) {
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
  const uint64_t word = Eight(in);
  uint64_t pairs = (word & kEvenBytes) << 4 | (word >> 8 & kEvenBytes);
  pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFF;
  return static_cast<uint32_t>(pairs | pairs >> 16);
}

// One row of Width pixels at In packed at Depth bits a pixel into Out, the leftmost pixel of a
// byte in its high bits, the last byte's unused bits zero.
void PackRow(const uint8_t* in, size_t width, unsigned depth, uint8_t* out) {
  size_t x = 0;
  if (depth == 4 && std::endian::native == std::endian::little) {
    for (; x + 8 <= width; x += 8, out += 4) {
      const uint32_t four = PackEightAtFour(in + x);
      std::memcpy(out, &four, sizeof four);
    }
  }
  const size_t perByte = 8 / depth;
  for (; x < width; x += perByte, ++out) {
    unsigned byte = 0;
    for (size_t i = 0; i < perByte; ++i) byte = byte << depth | (x + i < width ? in[x + i] : 0u);
    *out = static_cast<uint8_t>(byte);
  }
}

// The image's rows as a PNG of bit depth Depth (1, 2 or 4) stores them, before filtering.
std::vector<uint8_t> PackRows(const PalettePng& image, unsigned depth) {
  const size_t rowBytes = (static_cast<size_t>(image.width) * depth + 7) / 8;
  const size_t width = static_cast<size_t>(image.width);
  std::vector<uint8_t> packed(rowBytes * static_cast<size_t>(image.height));
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    PackRow(image.pixels.data() + y * width, width, depth, packed.data() + y * rowBytes);
  }
  return packed;
}

// How zlib compresses the filtered rows, and which filters a row may take.
struct ZlibSetting {
  int level, windowBits, memLevel, strategy;
  int filters;  // SPNG_FILTER_CHOICE_* bits
};

// A snap or a Print Screen: the smallest of the settings that compress a screen in well under
// a millisecond (bench/png.sh). The screens are palette indices in long runs and repeating
// rows, where no filter helps (None leaves the rows as they repeat) and zlib's level 8 and 9
// take three to four times as long, chasing long chains of matches through the runs of black.
constexpr ZlibSetting kQuickSetting = {7, 15, 8, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE};

// A file made once and kept: the smallest of these. They hold every setting optipng -o2 tries
// (level 9 with each strategy, Huffman codes alone at level 1, rows unfiltered or each with the
// filter that suits it), and smaller windows and a larger hash, which often find shorter
// distances for the same matches.
constexpr ZlibSetting kTrials[] = {
    {9, 15, 8, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE},
    {9, 15, 8, Z_FILTERED, SPNG_FILTER_CHOICE_NONE},
    {1, 15, 8, Z_HUFFMAN_ONLY, SPNG_FILTER_CHOICE_NONE},
    {9, 15, 8, Z_RLE, SPNG_FILTER_CHOICE_NONE},
    {9, 15, 8, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_ALL},
    {9, 15, 8, Z_FILTERED, SPNG_FILTER_CHOICE_ALL},
    {1, 15, 8, Z_HUFFMAN_ONLY, SPNG_FILTER_CHOICE_ALL},
    {9, 15, 8, Z_RLE, SPNG_FILTER_CHOICE_ALL},
    {9, 15, 9, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE},
    {9, 14, 8, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE},
    {9, 13, 8, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE},
    {9, 12, 8, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE},
    {9, 12, 9, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE},
};

// The image as a PNG of bit depth Depth whose packed rows are Rows; empty if libspng fails.
std::vector<uint8_t> Encode(const PalettePng& image, unsigned depth, std::span<const uint8_t> rows,
                            const ZlibSetting& setting) {
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, setting.level);
  spng_set_option(ctx.get(), SPNG_IMG_WINDOW_BITS, setting.windowBits);
  spng_set_option(ctx.get(), SPNG_IMG_MEM_LEVEL, setting.memLevel);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, setting.strategy);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, setting.filters);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = static_cast<uint8_t>(depth);
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_plte plte{};
  plte.n_entries = static_cast<uint32_t>(image.palette.size());
  for (size_t i = 0; i < image.palette.size(); ++i) {
    plte.entries[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b, 255};
  }
  if (spng_set_ihdr(ctx.get(), &ihdr) || spng_set_plte(ctx.get(), &plte)) return {};
  if (spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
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

}  // namespace

std::vector<uint8_t> EncodePalettePng(const PalettePng& image, PngEffort effort) {
  if (!WellFormed(image)) return {};
  const unsigned depth = DepthFor(image.palette.size());
  const std::vector<uint8_t> packed = depth == 8 ? std::vector<uint8_t>() : PackRows(image, depth);
  const std::span<const uint8_t> rows = depth == 8 ? std::span(image.pixels) : std::span(packed);
  if (effort == PngEffort::kQuick) return Encode(image, depth, rows, kQuickSetting);
  std::vector<uint8_t> smallest;
  for (const ZlibSetting& setting : kTrials) {
    std::vector<uint8_t> png = Encode(image, depth, rows, setting);
    if (png.empty()) return {};
    if (smallest.empty() || png.size() < smallest.size()) smallest = std::move(png);
  }
  return smallest;
}

bool WritePalettePng(const std::string& path, const PalettePng& image, std::string* reason,
                     PngEffort effort) {
  std::string why;
  const std::vector<uint8_t> png = EncodePalettePng(image, effort);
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
