// Silences standard error for a scope: the libraries beneath SDL (ALSA, libwayland) print
// their own complaints while SDL probes for a device, and the host says in one line of its
// own what came of it instead.
#pragma once

#include <unistd.h>

#include <cstdio>

#include "hosts/kit/system/streams.h"

class QuietStderr {
 public:
  // Points file descriptor 2 at the null device until the end of the scope.
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = OpenNullDevice();
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  // Gives standard error back.
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real standard error, while silenced
};
