// The PC character set (code page 437) as the keyboard enters it, and the UTF-8 decoder that
// turns the desktop's typed text into Unicode characters for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The code page 437 code of a typeable Unicode character: 32..126 for ASCII's printable
// characters, 128..255 for the upper half's letters, symbols and box pieces; nothing for
// control characters, 127 and characters the code page lacks.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);

// The characters of UTF-8 Text; every malformed or truncated sequence gives U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);
