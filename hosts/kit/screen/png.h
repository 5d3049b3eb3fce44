// PNG files of palette images, through libspng: the screenshots the hosts write (palette PNGs
// at the fewest bits a pixel the palette allows, the pixel value the colour number: 4 for the
// 16 colours) and the reader the tests compare them with (any non-interlaced palette PNG of bit
// depth 1, 2, 4 or 8).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One palette entry: red, green and blue, 0 to 255 each.
struct PngRgb {
  uint8_t r = 0, g = 0, b = 0;  // the three colour components
};

// A palette image: one byte a pixel, the palette index.
struct PalettePng {
  int width = 0, height = 0;    // size in pixels
  std::vector<uint8_t> pixels;  // width * height indices, row by row from the top
  std::vector<PngRgb> palette;  // 1 to 256 colours
};

// The largest image the reader accepts, in pixels.
inline constexpr int64_t kPngMaxPixels = int64_t{1} << 24;

// How hard the writer works at a small file.
enum class PngEffort {
  kQuick,     // one pass at a speed for snaps and screenshots (a 640 x 480 screen in under 1 ms)
  kSmallest,  // the smallest of many passes, for files made once and kept (icons, golden pictures)
};

// The image as PNG bytes (colour type 3, bit depth 1, 2, 4 or 8: the fewest that hold every
// index of the palette, the palette as given); empty when the image is malformed: a size not
// positive or over kPngMaxPixels, pixels.size() not width * height, a palette outside 1..256
// entries, or a pixel index not below the palette size.
std::vector<uint8_t> EncodePalettePng(const PalettePng& image,
                                      PngEffort effort = PngEffort::kQuick);

// Writes the image's PNG to Path atomically (a temporary file beside it, then renamed); false,
// with *Reason (when given) saying why, when the image is malformed or the file cannot be
// written. Nothing is left at Path or beside it on failure.
bool WritePalettePng(const std::string& path, const PalettePng& image,
                     std::string* reason = nullptr, PngEffort effort = PngEffort::kQuick);

// Reads a palette PNG; nothing for any other kind of PNG or for any damage.
std::optional<PalettePng> DecodePalettePng(std::span<const uint8_t> bytes);

// Reads and decodes the PNG file at Path; nothing when it cannot be read or decoded.
std::optional<PalettePng> ReadPalettePng(const std::string& path);
