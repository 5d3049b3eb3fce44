// The screen's text as pieces with their boxes, and the lines read out of them.
#include "hosts/kit/screen/screentext.h"

#include <algorithm>
#include <cstddef>

#include "hosts/kit/keyboard/cp437.h"

bool ScreenText::Piece::MiddleIn(int x1, int y1, int x2, int y2) const {
  // Twice the middle, so that it stays whole.
  const int mx = 2 * x + width - 1, my = 2 * y + height - 1;
  return mx >= 2 * x1 && mx <= 2 * x2 && my >= 2 * y1 && my <= 2 * y2;
}

void ScreenText::Cover(int x1, int y1, int x2, int y2) {
  const size_t before = pieces_.size();
  std::erase_if(pieces_, [&](const Piece& piece) { return piece.MiddleIn(x1, y1, x2, y2); });
  if (pieces_.size() != before) ++revision_;
}

void ScreenText::TextDrawn(int x, int y, int width, int height, std::string_view text) {
  if (width <= 0 || height <= 0 || text.empty()) return;
  Cover(x, y, x + width - 1, y + height - 1);
  if (pieces_.size() >= kMostPieces) pieces_.erase(pieces_.begin());
  pieces_.push_back(Piece{x, y, width, height, std::string(text)});
  ++revision_;
}

void ScreenText::AreaPainted(int x1, int y1, int x2, int y2) {
  Cover(x1, y1, x2, y2);
}

void ScreenText::ScrolledUp(int pixels) {
  if (pieces_.empty()) return;
  for (Piece& piece : pieces_) piece.y -= pixels;
  std::erase_if(pieces_, [](const Piece& piece) { return piece.y + piece.height <= 0; });
  ++revision_;
}

void ScreenText::Cleared() {
  if (pieces_.empty()) return;
  pieces_.clear();
  ++revision_;
}

std::string ScreenText::Text() const {
  // The pieces of one line have their middle rows within the line's first piece (the topmost,
  // then the leftmost); lines are read top to bottom, each one's pieces left to right. There
  // are few pieces: each is looked for where it comes.
  std::vector<char> read(pieces_.size(), 0);
  const auto before = [](const Piece& a, const Piece& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  };
  std::string out;
  for (;;) {
    const Piece* head = nullptr;
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (!read[i] && (!head || before(pieces_[i], *head))) head = &pieces_[i];
    }
    if (!head) break;
    const auto inLine = [head](const Piece& piece) {
      const int middle = piece.y + piece.height / 2;
      return middle >= head->y && middle < head->y + head->height;
    };
    std::string line;
    int end = head->x;
    for (;;) {
      size_t next = pieces_.size();
      for (size_t i = 0; i < pieces_.size(); ++i) {
        if (!read[i] && inLine(pieces_[i]) &&
            (next == pieces_.size() || pieces_[i].x < pieces_[next].x)) {
          next = i;
        }
      }
      if (next == pieces_.size()) break;
      read[next] = 1;
      const Piece& piece = pieces_[next];
      // Pieces further apart than half the line's height have a space between them.
      if (piece.x - end > head->height / 2) line += ' ';
      for (const char c : piece.text) AppendUtf8(UnicodeFromCp437(static_cast<uint8_t>(c)), line);
      end = std::max(end, piece.x + piece.width);
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    out.append(line, first, line.find_last_not_of(' ') - first + 1);
    out += '\n';
  }
  return out;
}
