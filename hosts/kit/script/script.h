// The script language of the headless runner and of replays in the window: one command a line,
// turned into key, break, wait and snapshot steps. The parser reads a line at a time: over a
// script's bytes in memory (ParseScript), or from a file as the steps are asked for
// (ScriptReader), the same lines giving the same steps and faults.
//
//   type TEXT        one key a character of TEXT (printable ASCII, spaces allowed)
//   key NAME         a key by name, modifiers included (see KeyActionsForName): "Ctrl-C"
//   code N [SCAN]    a raw buffer entry, both 0..255 in decimal (SCAN defaults to 0)
//   wait MS          let MS milliseconds pass (up to 3 decimals, at most 1e9)
//   pace MS          from here on, MS milliseconds between the keys of each type command
//   snap FILE        save the screen as a PNG file, FILE a path inside the snap folder: not
//                    absolute, no "..", not ending at a folder (the host writes it there)
//
// A tab counts as a space. A '#' that starts a line or follows a space starts a comment, which
// runs to the end of the line; spaces before and after a line's command are dropped, and so are
// lines left blank. A "\r" before the line break is dropped too. Every byte, comments included,
// is printable ASCII or a tab.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One thing the runner does.
struct ScriptStep {
  enum class Kind { kKey, kBreak, kWait, kSnap };  // what the step does
  Kind kind = Kind::kKey;                          // what the step does
  int line = 0;                                    // 1-based line it came from
  uint8_t code = 0, scan = 0;                      // kKey: the BIOS buffer entry
  uint64_t micros = 0;                             // kWait: time to let pass
  std::string path;                                // kSnap: the PNG file, in the snap folder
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

// A script file opened for reading, or why it cannot be.
struct ScriptFile {
  int fd = -1;        // open when Fault is empty
  off_t start = -1;   // where the script starts in a regular file, which can be read twice
  std::string fault;  // the system's reason it cannot be read (a folder, a file that will not
                      // open); empty when it is open
};

// Opens the script at Path, or standard input for "-".
ScriptFile OpenScriptFile(const std::string& path);

// The line that tells what is wrong with the script named Name: "cannot read script 'NAME':
// WHY" for a read that failed (line 0), "NAME:LINE: WHAT" for a faulty line.
std::string ScriptFaultLine(const std::string& name, const ScriptError& fault);

// The parser between one line and the next: the line number, the pace and what the lines so
// far have used of the limits.
class ScriptLines {
 public:
  // Parses the next line (its bytes without the "\n"), appending its steps to Steps; the fault,
  // if it has one (then nothing of it is appended).
  std::optional<ScriptError> Add(std::string_view text, std::vector<ScriptStep>& steps);

  // Keys and breaks, and the waits' microseconds, of the lines so far.
  struct Totals {
    uint64_t keys = 0;
    uint64_t micros = 0;
  };

 private:
  int line_ = 0;
  uint64_t pace_ = 0;  // the gap between the keys of a type command
  Totals totals_;
};

// Where a run's steps come from, one at a time.
class StepSource {
 public:
  virtual ~StepSource() = default;
  // The next step; nothing at the end of the script, or at a fault that ends it early.
  virtual std::optional<ScriptStep> Next() = 0;
  // The fault that ended the steps early, if one did.
  virtual const std::optional<ScriptError>& Fault() const = 0;
};

// Steps parsed before, handed out in order (Steps must outlive the list).
class StepList : public StepSource {
 public:
  explicit StepList(const std::vector<ScriptStep>& steps) : steps_(steps) {}
  std::optional<ScriptStep> Next() override;
  const std::optional<ScriptError>& Fault() const override { return fault_; }

 private:
  const std::vector<ScriptStep>& steps_;
  size_t next_ = 0;
  const std::optional<ScriptError> fault_;
};

// A script read from a file descriptor as its steps are asked for, a line at a time, so that
// what it holds does not grow with the script's length. The first faulty line ends the steps;
// so does a read that fails, a fault at line 0 whose message is the system's reason.
class ScriptReader : public StepSource {
 public:
  explicit ScriptReader(int fd) : fd_(fd) {}
  std::optional<ScriptStep> Next() override;
  const std::optional<ScriptError>& Fault() const override { return fault_; }

 private:
  // The next line into Line, without its "\n" (cut short past the longest a line may be);
  // false at the end of the file or on a read failure (then Fault says which).
  bool ReadLine(std::string& line);

  int fd_;
  ScriptLines lines_;
  std::vector<ScriptStep> pending_;  // the steps of the line being handed out
  size_t next_ = 0;                  // the next of them
  char buffer_[16384];
  size_t at_ = 0, end_ = 0;  // what of the buffer is still unread
  bool ended_ = false;       // the file's end, or a fault, was met
  std::optional<ScriptError> fault_;
};
