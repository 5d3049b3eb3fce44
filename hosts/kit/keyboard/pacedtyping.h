// Keys a host types for the user (a paste, a soft keyboard's text, the page's on-screen keys),
// handed to the PC at the pace it reads them: the next one goes into the BIOS type-ahead buffer
// only while fewer than kAhead keys wait there, so that however long the text the buffer never
// overflows (no beep, no key lost), and the keys the user types meanwhile keep their room. The
// host feeds them whenever the program waits (each sleep and each wait for a key), which is
// when a PC's keyboard interrupt would have come.
#pragma once

#include <cstddef>
#include <vector>

#include "hosts/kit/keyboard/keyaction.h"
#include "platform/port.h"

class PacedTyping {
 public:
  // The most keys the typing keeps waiting in the buffer. One is enough for a program that
  // reads a key each time it looks (the entry box takes one a blink, ReadKey one a call).
  static constexpr int kAhead = 1;

  // Queues Actions (keys and breaks) after those still to go.
  void Add(const std::vector<KeyAction>& actions);
  // Hands the PC what it has room for now, in order, each through Deliver(action) (which puts
  // it into the PC and may record it); a break goes whatever the buffer holds. True when it
  // handed any.
  template <typename Deliver>
  bool Feed(Deliver deliver) {
    const size_t first = next_;
    while (next_ < queue_.size()) {
      const KeyAction action = queue_[next_];
      if (action.kind == KeyAction::Kind::kKey && BiosKeysWaiting() >= kAhead) break;
      ++next_;
      deliver(action);
    }
    const bool handed = next_ != first;
    if (next_ == queue_.size()) Clear();
    return handed;
  }
  // Whether keys are still to go.
  bool Pending() const { return next_ < queue_.size(); }
  // How many are still to go.
  size_t Left() const { return queue_.size() - next_; }
  // Forgets the keys still to go.
  void Clear();

 private:
  std::vector<KeyAction> queue_;  // what was added, from next_ on still to go
  size_t next_ = 0;
};
