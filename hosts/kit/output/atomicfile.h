// Output files written whole or not at all: the bytes go to a file in the same folder that has
// no name yet (where the file system can hold one: Linux's O_TMPFILE) or else a hidden
// temporary one (.entrybox-XXXXXX), which replaces the target in one step only once everything
// is written (rename; MoveFileExW on Windows); so a process stopped or killed meanwhile leaves
// nothing, and a hidden temporary file of a stop from outside that can be caught is removed by
// the handlers of leftovers.h. A target that is a device or a pipe (/dev/stdout, /dev/null;
// NUL, CON) is written in place instead, opened without waiting: a pipe that nothing reads is
// refused rather than waited on. A target that is a folder, or a name ending in a separator, is
// refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes all of Bytes to the open descriptor Fd, going on after a signal interrupts it; false,
// with errno set, when a write fails (ENOSPC when the file takes nothing more).
bool WriteAll(int fd, std::span<const uint8_t> bytes);

// Writes Bytes to Path atomically; false, with Reason (the system's message, e.g. "No space
// left on device"), when any step fails, and then nothing is left behind.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason);

// A file that grows as things happen (a recording): Path is made atomically holding Bytes, as
// WriteFileAtomically makes it, and stays open for appending; the descriptor, or -1 with Reason
// when it cannot be made (nothing is left behind then). A device or pipe is opened in place.
int CreateFileForAppending(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& reason);

// The same for a file written a piece at a time: Open makes the temporary file, Write adds to
// it (through a buffer of its own), Commit puts it in place. Dropped without a Commit, or after
// any step failed, it leaves nothing behind.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts the file that will become Path; false, with Reason, when it cannot be made.
  bool Open(const std::string& path, std::string& reason);
  // Adds Bytes. A failure is kept for Commit to report; what follows it is dropped.
  void Write(std::span<const uint8_t> bytes);
  // Writes what is left and renames the file over Path; false, with Reason, when this or any
  // write before failed.
  bool Commit(std::string& reason);
  // The same, but the file stays open for appending: its descriptor, now the caller's, or -1
  // with Reason.
  int CommitForAppending(std::string& reason);

 private:
  bool Flush();
  // Flushes and gives a new file its permissions; false, with Reason, when it was never opened.
  bool Finish(std::string& reason);
  // Gives an unnamed file a temporary name beside the target, for Place.
  void Link();
  // Puts the temporary file in place over Path, unless a step failed: the descriptor is closed,
  // or with Append kept open for appending.
  void Place(bool append);
  // The file is in place: nothing is left to remove.
  void Placed();
  // True, with Reason, when a step failed; the file is then dropped.
  bool Failed(std::string& reason);
  void Abandon();

  std::string path_, temp_;  // the target, and the temporary file ("" when unnamed or in place)
  bool unnamed_ = false;     // the file has no name yet
  int note_ = -1;            // the temporary file's note for the signal handlers (leftovers.h)
  int fd_ = -1;
  int error_ = 0;  // the first failure's errno
  std::vector<uint8_t> buffer_;
};

// Makes the folders Path goes into where they are missing (as mkdir -p does); false, with
// Reason, when one cannot be made.
bool MakeFolderFor(const std::string& path, std::string& reason);
