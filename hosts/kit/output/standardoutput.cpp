// The check of standard output at the end of a run.
#include "hosts/kit/output/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::optional<std::string> StandardOutputFault() {
  // An earlier failure (the program's last flush) left the error flag, and its errno if
  // nothing since has set another; what is still buffered is written now, and if that fails
  // its errno is the one that belongs to it.
  const int earlier = errno;
  const bool failedEarlier = std::ferror(stdout) != 0;
  errno = 0;
  const bool failedNow = std::fflush(stdout) != 0;
  const int now = errno;
  errno = earlier;
  if (!failedEarlier && !failedNow) return std::nullopt;
  int error = failedNow && now != 0 ? now : earlier;
  if (error == 0) error = EIO;
  return std::string("cannot write standard output: ") + std::strerror(error);
}
