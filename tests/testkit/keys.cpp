// Key actions as text for tests.
#include "tests/testkit/keys.h"

#include <cstdio>

std::string Describe(const PcKey& key) {
  char text[16];
  // The scan code is padded to two digits, so code 27 with scan 1 reads "27/01".
  std::snprintf(text, sizeof text, "%d/%02X", key.code, key.scan);
  return text;
}

std::string Describe(const KeyAction& action) {
  switch (action.kind) {
    case KeyAction::Kind::kBreak:
      return "break";
    case KeyAction::Kind::kToggleFullscreen:
      return "toggle";
    case KeyAction::Kind::kPrintScreen:
      return "print";
    case KeyAction::Kind::kPaste:
      return "paste";
    case KeyAction::Kind::kKey:
      // Falls to the return after the switch; the other kinds have already returned a fixed word.
      break;
  }
  return Describe(action.key);
}

std::string Describe(const std::vector<KeyAction>& actions) {
  std::string out;
  for (const KeyAction& action : actions) {
    // No description is empty, so out is empty only before the first one.
    if (!out.empty()) out += ' ';
    out += Describe(action);
  }
  return out;
}
