// The PNG writer on pictures of the program's own screens, beside libspng as entrybox used it
// before (8-bit samples at libspng's default zlib level and filters, which is also what a plain
// libspng program writes): for each picture, the writer's quick pass (snaps, screenshots), its
// smallest (icons, golden pictures) and the 8-bit peer, each reporting the file's size in
// bytes as the counter "bytes". bench/png.sh runs it on the demo's snaps, the icons and the
// golden pictures and puts optipng -o2's file of each beside them.
//
//   entrybox_png_bench [Google Benchmark flags] PICTURE.png...
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/kit/png.h"

namespace {

// The peer: libspng with its defaults on one byte a pixel.
size_t EightBitPng(const PalettePng& image) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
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
  spng_set_ihdr(ctx, &ihdr);
  spng_set_plte(ctx, &plte);
  int error = spng_encode_image(ctx, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE);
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
    Register("BM_PngEightBit/" + name, *image, EightBitPng);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
