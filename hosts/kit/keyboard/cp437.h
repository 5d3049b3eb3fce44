// The PC character set (code page 437) as the keyboard enters it and as the screen's text is
// told in words, with the UTF-8 decoder that turns the desktop's typed text into Unicode
// characters for it and the encoder that writes the screen's text for the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The code page 437 code of a typeable Unicode character: 32..126 for ASCII's printable
// characters, 128..255 for the upper half's letters, symbols and box pieces; nothing for
// control characters, 127 and characters the code page lacks.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);

// The Unicode character code page 437's Code stands for, for the printable codes (32..126 and
// 128..255, as Cp437FromUnicode takes them); U+FFFD for the control codes and 127.
char32_t UnicodeFromCp437(uint8_t code);

// The characters of UTF-8 Text; every malformed or truncated sequence gives U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);
// Appends C (at most U+10FFFF, no surrogate) to Out as UTF-8.
void AppendUtf8(char32_t c, std::string& out);
