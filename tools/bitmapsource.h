// The built-in 8x8 font's drawing (assets/font8x8.txt) read into glyph rows, and written out
// as the C++ source of the kFont8x8 table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct BitmapFont {
  std::array<std::array<uint8_t, 8>, 256> rows{};  // rows[code][row], bit 7 the leftmost pixel
  std::array<std::string, 256> names;              // the words after `char N`, maybe none
};

// The font a drawing describes; throws SourceError at the first fault.
BitmapFont ParseBitmapSource(std::string_view source);

// The C++ source defining kFont8x8, saying it was generated from `sourceName`.
std::string BitmapFontCpp(const BitmapFont& font, std::string_view sourceName);
