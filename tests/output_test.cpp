// Tests of the output room: atomic files (what is there replaced, on every system; what a
// pipe, a folder or a name ending in '/' as the target gets, and what a file being written
// leaves in its folder), and the check of standard output at the end of a run. Pipes, unnamed
// files, fork and /dev/full are POSIX's: on Windows the first test alone runs.
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/kit/output/atomicfile.h"
#include "hosts/kit/output/standardoutput.h"
#include "hosts/kit/system/streams.h"
#include "tests/testkit/files.h"

namespace {

namespace fs = std::filesystem;

// ---- Atomic files ----------------------------------------------------------------------

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A file that is there is replaced whole, again and again (Windows's rename replaces nothing;
// its move must be told to); a file made for appending is in place, holding what it was made
// with, and goes on growing through its descriptor (on Windows no open file may be moved); the
// null device takes an output in place, as many times; nothing else is left in the folder.
TEST(AtomicFile, ReplacesWhatIsThereAndAnAppendedFileGoesOnGrowing) {
  ScratchDir dir("output");
  const std::string path = (dir.Path() / "out.txt").string();
  std::string reason;
  for (const std::string text : {"first, and longer", "second", "third"}) {
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(text), reason)) << reason;
    EXPECT_EQ(ReadText(path), text);
    ASSERT_TRUE(WriteFileAtomically(kNullDevice, Bytes(text), reason)) << reason;
  }
  for (const std::string header : {"# one\n", "# two\n"}) {
    const int fd = CreateFileForAppending(path, Bytes(header), reason);
    ASSERT_GE(fd, 0) << reason;
    EXPECT_EQ(ReadText(path), header);
    ASSERT_TRUE(WriteAll(fd, Bytes("key Enter\n")));
    close(fd);
    EXPECT_EQ(ReadText(path), header + "key Enter\n");
  }
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.txt"});
}

#ifndef _WIN32
// Targets that are no file to replace: a pipe that nothing reads is refused at once (opening it
// to write would wait for a reader), one with a reader is written through; a folder, and a
// name ending in '/', are refused as folders; none leaves anything behind.
TEST(AtomicFile, PipesAndFoldersAsTargets) {
  ScratchDir dir("output");
  const std::string pipePath = (dir.Path() / "p.fifo").string();
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "sub");
  const std::vector<uint8_t> bytes = {'h', 'i', '\n'};
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {pipePath, "it is a pipe that nothing reads from"},
      {(dir.Path() / "sub").string(), "Is a directory"},
      {(dir.Path() / "sub").string() + "/",
       "the name ends with '/', so it names a folder, not a file"},
      {(dir.Path() / "new").string() + "/",
       "the name ends with '/', so it names a folder, not a file"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(WriteFileAtomically(c.target, bytes, reason)) << c.target;
    EXPECT_EQ(reason, c.reason) << c.target;
    EXPECT_EQ(CreateFileForAppending(c.target, bytes, reason), -1) << c.target;
    EXPECT_EQ(reason, c.reason) << c.target;
  }
  EXPECT_EQ(Entries(dir.Path()).size(), 2u);
  EXPECT_TRUE(Entries(dir.Path() / "sub").empty());

  // With a reader the bytes go through the pipe.
  const int reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string reason;
  EXPECT_TRUE(WriteFileAtomically(pipePath, bytes, reason)) << reason;
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 3);
  EXPECT_EQ(std::string(got), "hi\n");
  close(reader);
}

// While a file is written, its folder shows nothing of it where the file system holds files
// without a name (so a run killed meanwhile leaves nothing); and it appears whole, with the
// permissions a new file gets, when it is committed.
TEST(AtomicFile, AFileBeingWrittenHasNoNameUntilItIsWhole) {
  ScratchDir dir("output");
#ifdef O_TMPFILE
  const int probe = open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "the scratch folder's file system holds no unnamed files";
  close(probe);
#else
  GTEST_SKIP() << "no unnamed files on this system";
#endif
  const std::string target = (dir.Path() / "out.bin").string();
  const mode_t mask = umask(022);
  AtomicFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(target, reason)) << reason;
  file.Write(std::vector<uint8_t>(100000, 7));
  EXPECT_TRUE(Entries(dir.Path()).empty());
  ASSERT_TRUE(file.Commit(reason)) << reason;
  umask(mask);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
  EXPECT_EQ(ReadBytes(target), std::vector<uint8_t>(100000, 7));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // Dropped before a commit, it leaves nothing, and the file it was to replace stays.
  {
    AtomicFile dropped;
    ASSERT_TRUE(dropped.Open(target, reason)) << reason;
    dropped.Write(std::vector<uint8_t>(10, 1));
  }
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
  EXPECT_EQ(ReadBytes(target), std::vector<uint8_t>(100000, 7));
}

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

#endif  // _WIN32

}  // namespace
