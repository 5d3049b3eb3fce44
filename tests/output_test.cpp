// Tests of the output room: the check of standard output at the end of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/kit/output/standardoutput.h"

namespace {

// ---- Standard output -------------------------------------------------------------------

// What StandardOutputFault says in a child whose standard output is Device, after Before has
// written to it; "fine" when it finds nothing.
std::string FaultWith(const char* device, void (*before)()) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const int out = open(device, O_WRONLY);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(1);
    before();
    const std::string said = StandardOutputFault().value_or("fine");
    _exit(write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                            : 1);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}

// A failed write is named with its own reason, also when errno has changed since a failure
// that came before it; output that reached its device is fine.
TEST(StandardOutput, NamesTheFailedWritesOwnReason) {
  struct Case {
    const char* name;
    const char* device;
    void (*before)();
    std::string want;
  };
  const std::string full = "cannot write standard output: No space left on device";
  const Case cases[] = {
      {"written", "/dev/null", [] { std::fputs("text\n", stdout); }, "fine"},
      {"failing now", "/dev/full", [] { std::fputs("text\n", stdout); }, full},
      {"failed before, failing again", "/dev/full",
       [] {
         std::fputs("text\n", stdout);
         std::fflush(stdout);
         std::fputs("more\n", stdout);
         errno = EINVAL;
       },
       full},
      {"failed before, nothing left", "/dev/full",
       [] {
         std::fputs("text\n", stdout);
         std::fflush(stdout);
       },
       full},
      {"failed before, errno gone", "/dev/full",
       [] {
         std::fputs("text\n", stdout);
         std::fflush(stdout);
         errno = 0;
       },
       "cannot write standard output: Input/output error"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultWith(c.device, c.before), c.want) << c.name;
}

}  // namespace
