// The PNG writer on pictures of the program's own screens, beside libspng as entrybox used it
// before (8-bit samples at libspng's default zlib level and filters, which is also what a plain
// libspng program writes): for each picture, the writer's quick pass (snaps, screenshots), its
// smallest (icons, golden pictures), the 8-bit peer, and zlib's smallest single pass (level 9
// on the same 4-bit unfiltered rows), each reporting the file's size in bytes as the counter
// "bytes". bench/png.sh runs it on the demo's snaps, the icons and the golden pictures and puts
// optipng -o2's file of each beside them.
//
//   entrybox_png_bench [Google Benchmark flags] PICTURE.png...
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/kit/screen/png.h"

namespace {

// Rows of one byte a pixel packed at 4 bits, as a PNG of 16 colours keeps them.
std::vector<unsigned char> FourBitRows(const PalettePng& image) {
  const size_t rowBytes = (static_cast<size_t>(image.width) + 1) / 2;
  std::vector<unsigned char> rows(rowBytes * static_cast<size_t>(image.height));
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    for (size_t x = 0; x < static_cast<size_t>(image.width); ++x) {
      const unsigned pixel = image.pixels[y * static_cast<size_t>(image.width) + x];
      rows[y * rowBytes + x / 2] |= static_cast<unsigned char>(x % 2 ? pixel : pixel << 4);
    }
  }
  return rows;
}

// The PNG libspng makes of Rows (the image's pixels at Depth bits), with its defaults or, for a
// Level of 0 to 9, at that zlib level with the rows unfiltered; its size.
size_t SpngPng(const PalettePng& image, const std::vector<unsigned char>& rows, int depth,
               int level = -1) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  if (level >= 0) {
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, level);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
  }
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
  spng_set_ihdr(ctx, &ihdr);
  spng_set_plte(ctx, &plte);
  int error = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t length = 0;
  void* png = spng_get_png_buffer(ctx, &length, &error);
  std::free(png);
  spng_ctx_free(ctx);
  return png && !error ? length : 0;
}

// Times Encode on Image, which returns the file's size (0 when it failed).
template <typename Encode>
void Register(const std::string& name, const PalettePng& image, Encode encode) {
  benchmark::RegisterBenchmark(name.c_str(), [image, encode](benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
      bytes = encode(image);
      benchmark::DoNotOptimize(bytes);
    }
    if (bytes == 0) state.SkipWithError("the picture could not be encoded");
    state.counters["bytes"] = static_cast<double>(bytes);
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: entrybox_png_bench [benchmark flags] PICTURE.png...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::optional<PalettePng> image = ReadPalettePng(argv[i]);
    if (!image) {
      std::fprintf(stderr, "entrybox_png_bench: cannot read %s\n", argv[i]);
      return 2;
    }
    const std::string name = std::filesystem::path(argv[i]).filename().string();
    Register("BM_PngQuick/" + name, *image,
             [](const PalettePng& p) { return EncodePalettePng(p, PngEffort::kQuick).size(); });
    Register("BM_PngSmallest/" + name, *image,
             [](const PalettePng& p) { return EncodePalettePng(p, PngEffort::kSmallest).size(); });
    Register("BM_PngEightBit/" + name, *image,
             [](const PalettePng& p) { return SpngPng(p, p.pixels, 8); });
    if (image->palette.size() <= 16) {
      Register("BM_PngZlibNine/" + name, *image,
               [](const PalettePng& p) { return SpngPng(p, FourBitRows(p), 4, 9); });
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
