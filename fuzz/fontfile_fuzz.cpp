// libFuzzer target for the LITT.CHR loader: any bytes, never a read outside them, and what it
// accepts keeps the file's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/formats/fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<StrokeFont> font = ParseStrokeFontFile(std::span<const uint8_t>(data, size));
  if (!font) return 0;
  if (font->glyphs.empty() || font->firstCode + font->glyphs.size() > 256) std::abort();
  if (!(font->top <= font->cap && font->cap <= font->base && font->base <= font->descent)) {
    std::abort();
  }
  for (const StrokeGlyph& glyph : font->glyphs) {
    if (!glyph.commands.empty() && glyph.commands.front().draw) std::abort();
  }
  return 0;
}
