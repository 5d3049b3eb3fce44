// Paced typing: the queue of key actions still to go (Feed, in the header, hands them out).
#include "hosts/kit/keyboard/pacedtyping.h"

void PacedTyping::Add(const std::vector<KeyAction>& actions) {
  queue_.insert(queue_.end(), actions.begin(), actions.end());
}

void PacedTyping::Clear() {
  queue_.clear();
  next_ = 0;
}
