// Tests of the system room (hosts/kit/system/), the same on POSIX and on Windows: file names
// with characters outside ASCII made, found and listed back as they were given; folders,
// devices and two names of one file told apart; an output's temporary file put in place over
// what is there; scratch files, descriptors set aside, and what the process starts with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/files.h"
#include "hosts/kit/system/process.h"
#include "hosts/kit/system/streams.h"
#include "tests/testkit/files.h"
#include "tests/testkit/process.h"

namespace {

namespace fs = std::filesystem;

// "café €", in UTF-8.
const std::string kCafe = "caf\xc3\xa9 \xe2\x82\xac";

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(PathText(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

// ---- Names --------------------------------------------------------------------------------

// A name in UTF-8 names the file the system lists under it, and comes back from the system as
// it was given; a name with bytes that are no UTF-8 is still one name, the same each time.
TEST(FileNames, Utf8NamesAreTheSystemsNames) {
  ScratchDir dir("system");
  const std::string folder = PathText(dir.Path()) + "/" + kCafe;
  fs::create_directory(FilePath(folder));
  const std::string name = folder + "/" + kCafe + ".txt";
  WriteText(FilePath(name), "bytes");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{kCafe});
  EXPECT_EQ(Entries(FilePath(folder)), std::vector<std::string>{kCafe + ".txt"});
  EXPECT_EQ(PathText(FilePath(name)), name);
  const int fd = OpenToRead(name);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(ReadAll(fd), "bytes");
  close(fd);

  const std::string broken = PathText(dir.Path()) + "/x\xff.txt";
  WriteText(FilePath(broken), "odd");
  EXPECT_EQ(ReadText(FilePath(broken)), "odd");
  EXPECT_EQ(Entries(dir.Path()).size(), 2u);
}

// Two names are one as the file system finds them: a file made in one case is found in the
// other exactly where SameName says so.
TEST(FileNames, SameNameComparesAsTheFileSystemFinds) {
  ScratchDir dir("system");
  WriteText(dir.Path() / "Case.txt", "x");
  const bool found = fs::exists(dir.Path() / "case.txt");
  EXPECT_EQ(SameName(dir.Path() / "Case.txt", dir.Path() / "case.txt"), found);
  EXPECT_TRUE(SameName(dir.Path() / "Case.txt", dir.Path() / "Case.txt"));
  EXPECT_FALSE(SameName(dir.Path() / "Case.txt", dir.Path() / "Other.txt"));
}

// ---- Files --------------------------------------------------------------------------------

// What a path names, and what two names are: a folder refuses to be read as a file; the null
// device is a character device, never the same file as itself; a hard link names its file.
TEST(Files, KindsAndIdentities) {
  ScratchDir dir("system");
  const std::string file = PathText(dir.Path() / "file"), other = PathText(dir.Path() / "other");
  WriteText(FilePath(file), "1");
  WriteText(FilePath(other), "2");
  fs::create_hard_link(FilePath(file), dir.Path() / "link");
  const std::string link = PathText(dir.Path() / "link");

  EXPECT_EQ(KindOf(file), PathKind::kFile);
  EXPECT_EQ(KindOf(PathText(dir.Path())), PathKind::kFolder);
  EXPECT_EQ(KindOf(PathText(dir.Path() / "missing")), PathKind::kNone);
  EXPECT_EQ(KindOf(kNullDevice), PathKind::kOther);

  errno = 0;
  EXPECT_EQ(OpenToRead(PathText(dir.Path())), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(OpenToRead(PathText(dir.Path() / "missing")), -1);
  EXPECT_EQ(errno, ENOENT);

  const auto identity = [](const std::string& name) {
    const std::optional<FileIdentity> id = IdentityOf(name);
    return id ? std::to_string(id->device) + ":" + std::to_string(id->file) +
                    (id->character ? " character" : "")
              : "none";
  };
  EXPECT_EQ(identity(file), identity(link));
  EXPECT_NE(identity(file), identity(other));
  EXPECT_EQ(identity(PathText(dir.Path() / "missing")), "none");
  ASSERT_TRUE(IdentityOf(kNullDevice).has_value());
  EXPECT_TRUE(IdentityOf(kNullDevice)->character);
}

// A temporary file beside its target, hidden until it is finished, replaces what is there in
// one step; kept open, it goes on growing at its end; removed, it is gone.
TEST(Files, ATemporaryFileReplacesItsTarget) {
  ScratchDir dir("system");
  const std::string folder = PathText(dir.Path() / kCafe) + "/";
  fs::create_directory(FilePath(folder));
  const std::string target = folder + "out.txt";
  WriteText(FilePath(target), "what was there before");

  for (const bool append : {false, true}) {
    std::string temp;
    int fd = MakeTemporary(folder, temp);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(temp.rfind(folder + ".entrybox-", 0), 0u) << temp;
    EXPECT_EQ(temp.size(), folder.size() + std::strlen(".entrybox-") + 6) << temp;
    const std::string first = append ? "kept " : "new";
    ASSERT_EQ(write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    ASSERT_TRUE(FinishTemporary(fd)) << std::strerror(errno);
    ASSERT_TRUE(PlaceTemporary(fd, temp, target, append)) << std::strerror(errno);
    EXPECT_EQ(Entries(FilePath(folder)), std::vector<std::string>{"out.txt"});
    if (append) {
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, "open", 4), 4);
      EXPECT_TRUE(SyncFile(fd)) << std::strerror(errno);
      close(fd);
    } else {
      EXPECT_EQ(fd, -1);
    }
    EXPECT_EQ(ReadText(FilePath(target)), append ? "kept open" : "new");
  }

  std::string temp;
  const int fd = MakeTemporary(folder, temp);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(Entries(FilePath(folder)).size(), 2u);
  EXPECT_TRUE(RemoveFile(temp.c_str()));
  EXPECT_EQ(Entries(FilePath(folder)), std::vector<std::string>{"out.txt"});
  errno = 0;
  EXPECT_FALSE(RemoveFile(temp.c_str()));
  EXPECT_EQ(errno, ENOENT);
}

// ---- Streams ------------------------------------------------------------------------------

// A scratch file reads back what was written to it; a descriptor set aside is above the
// standard streams'; a stream that is not open cannot be set aside; the null device takes
// anything.
TEST(Streams, ScratchFilesAndDescriptorsAside) {
  const int scratch = OpenScratchFile();
  ASSERT_GE(scratch, 0) << std::strerror(errno);
  ASSERT_EQ(write(scratch, "kept\naside", 10), 10);
  const int aside = DuplicateAside(scratch);
  EXPECT_GT(aside, 2);
  ASSERT_EQ(lseek(aside, 0, SEEK_SET), 0);
  EXPECT_EQ(ReadAll(aside), "kept\naside");
  close(aside);
  close(scratch);
  errno = 0;
  EXPECT_EQ(DuplicateAside(scratch), -1);
  EXPECT_EQ(errno, EBADF);

  const int null = OpenNullDevice();
  ASSERT_GE(null, 0);
  EXPECT_EQ(write(null, "gone", 4), 4);
  close(null);
}

// ---- The process --------------------------------------------------------------------------

// The executable's folder is the one the suite was built into; a variable that is not set is
// none, and one that is comes back as its value.
TEST(Process, ExecutableFolderAndEnvironment) {
  EXPECT_EQ(fs::weakly_canonical(ExecutableFolder()),
            fs::weakly_canonical(fs::path(ENTRYBOX_BUILD_DIR) / "tests"));
  EXPECT_EQ(EnvironmentVariable("ENTRYBOX_SURELY_NOT_SET"), std::nullopt);
  const std::optional<std::string> path = EnvironmentVariable("PATH");
  ASSERT_TRUE(path.has_value());
  EXPECT_FALSE(path->empty());
}

}  // namespace
