// Text as the keys that type it: the US key table for ASCII, Enter and Tab for line breaks and
// tabs, code page 437's upper half by its code.
#include "hosts/kit/keyboard/textkeys.h"

#include <algorithm>
#include <optional>

#include "hosts/kit/keyboard/cp437.h"
#include "hosts/kit/keyboard/pckeys.h"

namespace {

constexpr PcKey kEnter{13, 0x1C};
constexpr PcKey kTab{9, 0x0F};

KeyAction Key(PcKey key) {
  return KeyAction{KeyAction::Kind::kKey, key};
}

}  // namespace

TextKeys KeysForText(std::string_view utf8, size_t most) {
  TextKeys typed;
  const std::vector<char32_t> text = DecodeUtf8(utf8);
  const size_t taken = std::min(text.size(), most);
  typed.beyond = text.size() - taken;
  for (size_t i = 0; i < taken; ++i) {
    const char32_t c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one line break.
      if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
      typed.keys.push_back(Key(kEnter));
    } else if (c == '\t') {
      typed.keys.push_back(Key(kTab));
    } else if (const std::optional<uint8_t> code = Cp437FromUnicode(c)) {
      const std::optional<PcKey> us = PcKeyForChar(*code);
      typed.keys.push_back(Key(us ? *us : PcKey{*code, 0}));
    } else {
      ++typed.skipped;
    }
  }
  return typed;
}

std::string PasteNote(const TextKeys& typed) {
  std::string note;
  if (typed.skipped > 0) {
    const bool one = typed.skipped == 1;
    note = std::to_string(typed.skipped) +
           (one ? " pasted character is" : " pasted characters are") + " not in code page 437 and " +
           (one ? "was skipped" : "were skipped");
  }
  if (typed.beyond > 0) {
    if (!note.empty()) note += "; ";
    note += "only the first " + std::to_string(kMostPastedCharacters) +
            " characters of the paste were typed (" + std::to_string(typed.beyond) + " more)";
  }
  return note;
}
