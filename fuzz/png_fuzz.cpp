// libFuzzer target for the palette PNG reader (the golden pictures and the runner's snapshots
// are read back through it): any bytes decode or are refused, and what decodes is a well-formed
// palette image that encodes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "hosts/kit/screen/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<PalettePng> image = DecodePalettePng(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  if (image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<size_t>(image->width) * image->height ||
      image->palette.empty() || image->palette.size() > 256) {
    std::abort();
  }
  for (const uint8_t pixel : image->pixels) {
    if (pixel >= image->palette.size()) std::abort();
  }
  if (EncodePalettePng(*image).empty()) std::abort();
  return 0;
}
