// Code page 437's typeable characters both ways, a strict UTF-8 decoder and its encoder.
#include "hosts/kit/keyboard/cp437.h"

#include <cstddef>
#include <string_view>

namespace {

// The upper half of code page 437, codes 128..255, sixteen to a row.
constexpr std::u32string_view kUpperHalf =
    U"ÇüéâäàåçêëèïîìÄÅ"        // 128..143
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 144..159
    U"áíóúñÑªº¿⌐¬½¼¡«»"        // 160..175
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // 176..191
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // 192..207
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // 208..223
    U"αßΓπΣσµτΦΘΩδ∞φε∩"        // 224..239
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // 240..255 (the last is the no-break space)

static_assert(kUpperHalf.size() == 128);

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::optional<uint8_t> Cp437FromUnicode(char32_t c) {
  if (c >= 32 && c <= 126) return static_cast<uint8_t>(c);
  const size_t at = kUpperHalf.find(c);
  if (at == std::u32string_view::npos) return std::nullopt;
  return static_cast<uint8_t>(128 + at);
}

char32_t UnicodeFromCp437(uint8_t code) {
  if (code >= 32 && code <= 126) return code;
  if (code >= 128) return kUpperHalf[code - 128];
  return kReplacement;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    // The lead byte fixes the number of continuation bytes and the range the first of them
    // may take, which rules out overlong forms, surrogates and code points past U+10FFFF.
    int continuation = 0;
    char32_t c = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacement);
      continue;
    }
    // A sequence that breaks off gives one replacement for the bytes taken so far; the byte
    // that broke it starts the next character.
    bool whole = true;
    for (int k = 0; k < continuation; ++k) {
      if (i >= text.size()) {
        whole = false;
        break;
      }
      const auto next = static_cast<uint8_t>(text[i]);
      if (next < low || next > high) {
        whole = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
      ++i;
      low = 0x80;
      high = 0xBF;
    }
    out.push_back(whole ? c : kReplacement);
  }
  return out;
}
