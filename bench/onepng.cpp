// The peer of an entrybox-play session: a plain libspng program that writes the one thing the
// session leaves behind, a 640 x 480 paletted PNG of a screen in 16 colours, to the file its
// argument names.
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::vector<unsigned char> pixels(640 * 480);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (i % 640 % 8 == 0 && i / 640 % 4 == 0) ? 3 : 0;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{640, 480, 8, SPNG_COLOR_TYPE_INDEXED, 0, 0, 0};
  spng_plte plte{};
  plte.n_entries = 16;
  for (unsigned i = 0; i < 16; ++i)
    plte.entries[i] = {uint8_t(i * 17), uint8_t(i * 9), uint8_t(i * 5), 255};
  spng_set_ihdr(ctx, &ihdr);
  spng_set_plte(ctx, &plte);
  int error =
      spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t length = 0;
  void* png = spng_get_png_buffer(ctx, &length, &error);
  FILE* out = std::fopen(argv[1], "wb");
  const bool written =
      png && out && std::fwrite(png, 1, length, out) == length && std::fclose(out) == 0;
  std::free(png);
  spng_ctx_free(ctx);
  return written ? 0 : 1;
}
