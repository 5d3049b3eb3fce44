// The window's session recorder: every key that reaches the PC (its character and scan code as
// they went into the BIOS buffer, or Ctrl-Break), stamped on the program's own timeline and
// written as a script the headless runner and `entrybox --replay` play back: a comment header,
// `wait` lines between keys, `type` for a character its US key types, `key NAME` where a name
// enters the entry, `code N SCAN` for the rest, and a `snap` where Print Screen took a shot.
//
// The file stays a valid script whatever ends the process: it appears at once with its header
// (written beside it and renamed), and each key is then appended with its wait in one write,
// so a kill or a crash leaves every whole line up to that moment; only the closing wait and
// comment, which say how the session ended, are then missing.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/kit/keyboard/keyaction.h"

class SessionRecorder {
 public:
  SessionRecorder() = default;
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Creates the recording at Path with its header (naming Version and the date); false, with
  // Reason, when it cannot be written.
  bool Open(const std::string& path, const std::string& version, std::string& reason);
  // A key reached the PC at program time Micros.
  void Key(const KeyAction& action, uint64_t micros);
  // Print Screen wrote the screen to Name in the shots folder at program time Micros: a snap of
  // the same name, so that a replay writes the same picture again into the snap folder it is
  // given (a comment when a script cannot name it).
  void Screenshot(const std::string& name, uint64_t micros);
  // The session ended at program time Micros, for the reason How ("the program ended with exit
  // code 0"): the last wait, a closing comment, and the file is closed.
  void Close(uint64_t micros, const std::string& how);

  // Whether a write failed, so that the recording ends before the session did.
  bool Failed() const { return failed_; }

  // The script line for Key: "type a", "key Ctrl-C", "code 130 18", "key Ctrl-Break".
  static std::string Line(const KeyAction& action);
  // A program time span as a wait's milliseconds: "200", "1.5", "0.001".
  static std::string Millis(uint64_t micros);

 private:
  // The wait line from the last thing written up to program time Micros ("" for none).
  std::string WaitUntil(uint64_t micros);
  // Appends Text in one write; on a failure says so once and stops recording.
  void Append(const std::string& text);

  int fd_ = -1;           // the recording, open for appending; -1 when not recording
  std::string path_;      // for messages
  uint64_t last_ = 0;     // program time of the last key written
  uint64_t written_ = 0;  // bytes of whole lines in the file
  bool failed_ = false;   // a write failed and the recording ended there
};
