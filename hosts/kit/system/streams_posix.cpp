// The standard streams and scratch files on POSIX.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/kit/system/streams.h"

// Answers for the standard streams and opens descriptors that a program started by exec does not
// inherit.
void StandardStreamsAsBytes() {}

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

const char* const kNullDevice = "/dev/null";

int OpenNullDevice() {
  return open(kNullDevice, O_WRONLY | O_CLOEXEC);
}

int OpenScratchFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/entrybox-text-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  // The open descriptor keeps the file's data, so it is freed at the last close, even after a
  // kill.
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

int DuplicateAside(int fd) {
  return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

bool ReachTextScreen() {
  return true;
}
