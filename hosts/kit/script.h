// The script language of the headless runner and of replays in the window: one command a line,
// turned into key, break, wait and snapshot steps. The parser is a pure function over the bytes.
//
//   type TEXT        one key a character of TEXT (printable ASCII, spaces allowed)
//   key NAME         a key by name, modifiers included (see KeyActionsForName): "Ctrl-C"
//   code N [SCAN]    a raw buffer entry, both 0..255 in decimal (SCAN defaults to 0)
//   wait MS          let MS milliseconds pass (up to 3 decimals, at most 1e9)
//   pace MS          from here on, MS milliseconds between the keys of each type command
//   snap FILE        save the screen as a PNG file
//
// A tab counts as a space. A '#' that starts a line or follows a space starts a comment, which
// runs to the end of the line; trailing spaces are dropped, and so are lines left blank. A "\r"
// before the line break is dropped too. Every byte, comments included, is printable ASCII or a
// tab.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One thing the runner does.
struct ScriptStep {
  enum class Kind { kKey, kBreak, kWait, kSnap };  // what the step does
  Kind kind = Kind::kKey;                          // what the step does
  int line = 0;                                    // 1-based line it came from
  uint8_t code = 0, scan = 0;                      // kKey: the BIOS buffer entry
  uint64_t micros = 0;                             // kWait: time to let pass
  std::string path;                                // kSnap: the PNG file to write
};

// What is wrong with a script, and where.
struct ScriptError {
  int line = 0;         // 1-based line of the fault
  std::string message;  // what is wrong, without the line number
};

// The steps of a script, or the first error in it (steps empty then).
struct ParsedScript {
  std::vector<ScriptStep> steps;     // the steps in order
  std::optional<ScriptError> error;  // the first fault, if any
};

// The longest wait a script may ask for, in milliseconds.
inline constexpr uint64_t kScriptMaxWaitMillis = 1'000'000'000;
// Limits no real script comes near, which keep a run's time and memory in proportion: the
// longest line in bytes, the most keys (breaks included) and the most virtual time in all its
// waits together, in milliseconds. A script beyond one is an error at the line that crosses it.
inline constexpr size_t kScriptMaxLineBytes = 4096;
inline constexpr uint64_t kScriptMaxKeys = 100'000;
inline constexpr uint64_t kScriptMaxTotalMillis = 1'000'000'000;

// Parses a script file's bytes into steps, stopping at the first faulty line.
ParsedScript ParseScript(std::span<const uint8_t> bytes);
