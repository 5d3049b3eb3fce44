// What the screen says in words, for a host that tells it to a screen reader: the text the
// program drew, kept from the PC's word of each string and each area painted over, and read
// out as lines, top to bottom. A string drawn over the middle of another, or an area painted
// over the middle of one, takes that one's place (so the shadow pass of a shadowed text, one
// pixel off, counts once, a blanked cell's character is gone and a saved image put back takes
// the box's text with it); pieces side by side on one line, such as the characters the entry
// box draws one at a time, are read as one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port.h"

class ScreenText : public ScreenTextWatcher {
 public:
  // The most pieces of text kept; past them the oldest is forgotten, so that a program drawing
  // text all over the screen for ever keeps the memory it takes in bounds.
  static constexpr size_t kMostPieces = 2000;

  void TextDrawn(int x, int y, int width, int height, std::string_view text) override;
  void AreaPainted(int x1, int y1, int x2, int y2) override;
  void ScrolledUp(int pixels) override;
  void Cleared() override;

  // The screen's text now in UTF-8, its lines top to bottom, each ended by a line break;
  // lines with nothing but spaces are left out.
  std::string Text() const;
  // Counts every change of the text, so that a host tells its page only what is new.
  uint64_t Revision() const { return revision_; }

 private:
  struct Piece {
    int x, y, width, height;  // the box the text was drawn in
    std::string text;         // code page 437
    // Whether the middle of the box lies in the rectangle (corners included).
    bool MiddleIn(int x1, int y1, int x2, int y2) const;
  };
  // Forgets the pieces whose middle lies in the rectangle.
  void Cover(int x1, int y1, int x2, int y2);

  std::vector<Piece> pieces_;  // in the order they were drawn
  uint64_t revision_ = 0;
};
