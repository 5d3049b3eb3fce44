// Text that a host types for the user (a paste, the words a phone's soft keyboard or an input
// method sends) as the keys a US PC keyboard types it with: each printable ASCII character
// with its key's character and scan code, as a script's `type` enters it; a line break (CR,
// LF or CR LF) as Enter and a tab as Tab; the upper half of code page 437 (é, ü, box pieces)
// as its code with scan code 0, as the PC's Alt+keypad entry leaves it. Characters the code
// page lacks, and the other control characters, are skipped and counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/keyboard/keyaction.h"

// The most characters of one paste that are typed; the rest is counted and left out, so that a
// whole file pasted by mistake neither fills the memory nor types for hours.
constexpr size_t kMostPastedCharacters = 4096;

// The keys of a text, and what of it was not typed.
struct TextKeys {
  std::vector<KeyAction> keys;  // kKey actions, in order
  size_t skipped = 0;           // characters the code page lacks (and control characters)
  size_t beyond = 0;            // characters after the first Most, not looked at
};

// The keys that type UTF-8 Text (malformed sequences count as characters the code page
// lacks), at most the first Most characters of it.
TextKeys KeysForText(std::string_view utf8, size_t most = kMostPastedCharacters);

// The one line a host shows about a paste that left something out ("2 pasted characters are
// not in code page 437 and were skipped"); empty when everything was typed.
std::string PasteNote(const TextKeys& typed);
