// The system's 255-character text type: assignment, concatenation, Insert and Delete.
#include "platform/pstring.h"

#include <algorithm>
#include <cstring>

PString::PString(const char* text) {
  // A null pointer becomes the empty text, since a string_view can't be built from one.
  Assign(text ? std::string_view(text) : std::string_view());
}

PString::PString(std::string_view text) {
  Assign(text);
}

PString::PString(unsigned char character) : length_(1) {
  chars_[0] = character;
}

void PString::Assign(std::string_view text) {
  // The cut precedes the copy, so 300 bytes store 255. Bytes beyond length_ keep older contents;
  // readers must stop at length_.
  length_ = static_cast<uint8_t>(std::min<size_t>(text.size(), kMaxLength));
  std::memcpy(chars_, text.data(), length_);
}

unsigned char PString::At(int index) const {
  return (index >= 1 && index <= length_) ? chars_[index - 1] : 0;
}

std::string_view PString::View() const {
  return std::string_view(reinterpret_cast<const char*>(chars_), length_);
}

PString& PString::operator+=(const PString& tail) {
  // With 250 characters held, room is 5, so a tail of 10 adds its first five.
  const int room = kMaxLength - length_;
  const int count = std::min(room, tail.Length());
  std::memcpy(chars_ + length_, tail.chars_, count);
  length_ = static_cast<uint8_t>(length_ + count);
  return *this;
}

void Insert(const PString& Source, PString& Target, int Index) {
  // Zero or negative positions insert in front. The clamp also keeps substr from throwing.
  Index = std::clamp(Index, 1, Target.Length() + 1);
  std::string joined(Target.View().substr(0, Index - 1));
  joined += Source.View();
  joined += Target.View().substr(Index - 1);
  Target.Assign(joined);
}

void Delete(PString& Target, int Index, int Count) {
  if (Index < 1 || Index > Target.Length() || Count <= 0) return;
  // Deleting 10 from position 4 of a five-character text reduces Count to 2, leaving the first
  // three.
  Count = std::min(Count, Target.Length() - Index + 1);
  std::string kept(Target.View().substr(0, Index - 1));
  kept += Target.View().substr(Index - 1 + Count);
  Target.Assign(kept);
}
