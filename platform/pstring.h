// The system's text type: 8-bit characters of the PC character set, 0 to 255 of them.
// Assigning or building a longer text keeps its first 255 characters, as the original's
// strings do. Positions are 1-based in Insert and Delete, as in the original.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class PString {
 public:
  static constexpr int kMaxLength = 255;  // the longest text there is

  PString() = default;
  PString(const char* text);                  // from a C string, cut at 255 characters
  PString(std::string_view text);             // from any bytes, cut at 255 characters
  explicit PString(unsigned char character);  // the one-character text

  int Length() const { return length_; }                   // number of characters
  unsigned char At(int index) const;                       // character at 1-based index
  std::string_view View() const;                           // the characters as bytes
  std::string Str() const { return std::string(View()); }  // a copy as std::string

  PString& operator+=(const PString& tail);  // appends, cut at 255 characters
  friend PString operator+(PString head, const PString& tail) { return head += tail; }
  friend bool operator==(const PString& a, const PString& b) { return a.View() == b.View(); }

  // Inserts Source into Target before the 1-based Index; an Index past the end appends.
  friend void Insert(const PString& Source, PString& Target, int Index);
  // Removes Count characters of Target from the 1-based Index on; out-of-range parts are skipped.
  friend void Delete(PString& Target, int Index, int Count);

 private:
  void Assign(std::string_view text);

  uint8_t length_ = 0;
  unsigned char chars_[kMaxLength] = {};
};

// Number of characters of Text.
inline int Length(const PString& Text) {
  return Text.Length();
}

// Upper-cases a to z only; every other code, 128 to 255 included, is left as it is.
inline unsigned char UpCase(unsigned char Character) {
  return (Character >= 'a' && Character <= 'z') ? static_cast<unsigned char>(Character - 32)
                                                : Character;
}
