// Tests of where the programs find their data files: entrybox-play copied into a bin/ folder of
// its own beside share/entrybox, started in a work folder, with the files spread between them
// as each case says, and the folder named by --dir or ENTRYBOX_DIR or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/testkit/files.h"
#include "tests/testkit/process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScript =
    "wait 0\ntype hi\nwait 1300\nkey Enter\nwait 500\nkey Esc\nwait 100\n";
// The runner's file (entrybox-play.exe on Windows, where it finds its folder another way).
const std::string kPlay = std::string("entrybox-play") + ENTRYBOX_EXECUTABLE_SUFFIX;

constexpr const char* kBgiLine = "BGI Error: Graphics not initialized (use InitGraph)\n";

// Which of the two files a folder holds.
enum Holds { kNone, kDriver, kFont, kBoth };

struct FolderCase {
  const char* name;
  Holds work, bin, share, data;  // the current folder, the program's, the install's, another
  const char* how;               // "--dir", "env", "" for neither, "own" for neither started in BIN
  int status;
  const char* err;  // standard error, with WORK, BIN, SHARE and DATA for the folders
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class DataFolderTest : public testing::TestWithParam<FolderCase> {
 protected:
  void Fill(const fs::path& folder, Holds holds) {
    fs::create_directories(folder);
    if (holds == kDriver || holds == kBoth) Copy("EGAVGA.BGI", folder);
    if (holds == kFont || holds == kBoth) Copy("LITT.CHR", folder);
  }
  static void Copy(const char* name, const fs::path& folder) {
    fs::copy_file(fs::path(ENTRYBOX_BUILD_DIR) / name, folder / name);
  }
  // The text with the folder names put in.
  std::string Named(std::string text) {
    const std::pair<const char*, fs::path> kNames[] = {
        {"WORK", work_}, {"BIN", bin_}, {"SHARE", share_}, {"DATA", data_}};
    for (const auto& [key, path] : kNames) {
      for (size_t at; (at = text.find(key)) != std::string::npos;) {
        text.replace(at, std::string(key).size(), path.string());
      }
    }
    return text;
  }

  ScratchDir root_{"datafolder"};
  fs::path work_ = root_.Path() / "work", bin_ = root_.Path() / "bin",
           share_ = root_.Path() / "share" / "entrybox", data_ = root_.Path() / "data";
};

TEST_P(DataFolderTest, ChoosesTheFolderAndNamesWhatIsMissing) {
  const FolderCase& c = GetParam();
  Fill(work_, c.work);
  Fill(bin_, c.bin);
  Fill(share_, c.share);
  Fill(data_, c.data);
  fs::copy_file(fs::path(ENTRYBOX_BUILD_DIR) / kPlay, bin_ / kPlay);
  WriteText(work_ / "s.play", kScript);

  const std::string how = c.how;
  std::vector<std::string> env = ChildEnvironment(), args;
  if (how == "env") env.push_back("ENTRYBOX_DIR=" + data_.string());
  if (how == "--dir") args = {"--dir", data_.string()};
  args.push_back((work_ / "s.play").string());
  const Ran ran = RunIn(how == "own" ? bin_ : work_, (bin_ / kPlay).string(), args, env);
  EXPECT_EQ(ran.status, c.status);
  EXPECT_EQ(ran.err, Named(c.err));
  EXPECT_EQ(ran.out, c.status == 1 ? kBgiLine : "");
}

INSTANTIATE_TEST_SUITE_P(
    Places, DataFolderTest,
    testing::Values(
        FolderCase{"option_before_all", kBoth, kBoth, kBoth, kBoth, "--dir", 0, ""},
        FolderCase{"option_lacking_the_font", kBoth, kBoth, kBoth, kDriver, "--dir", 0,
                   "entrybox-play: LITT.CHR not found in: DATA\n"},
        FolderCase{"option_lacking_both", kBoth, kBoth, kBoth, kNone, "--dir", 1,
                   "entrybox-play: EGAVGA.BGI and LITT.CHR not found in: DATA\n"},
        FolderCase{"variable_before_the_rest", kBoth, kNone, kNone, kBoth, "env", 0, ""},
        FolderCase{"variable_lacking_the_driver", kBoth, kBoth, kBoth, kFont, "env", 1,
                   "entrybox-play: EGAVGA.BGI not found in: DATA\n"},
        FolderCase{"current_with_both", kBoth, kNone, kNone, kNone, "", 0, ""},
        FolderCase{"current_with_the_font_only", kFont, kBoth, kBoth, kNone, "", 1,
                   "entrybox-play: EGAVGA.BGI not found in: WORK\n"},
        FolderCase{"current_with_the_driver_only", kDriver, kBoth, kBoth, kNone, "", 0,
                   "entrybox-play: LITT.CHR not found in: WORK\n"},
        FolderCase{"beside_the_program", kNone, kBoth, kDriver, kNone, "", 0, ""},
        FolderCase{"beside_the_program_needs_both", kNone, kFont, kBoth, kNone, "", 0, ""},
        FolderCase{"installed", kNone, kNone, kBoth, kNone, "", 0, ""},
        FolderCase{"installed_lacking_the_font", kNone, kNone, kDriver, kNone, "", 0,
                   "entrybox-play: LITT.CHR not found in: WORK, BIN, SHARE\n"},
        FolderCase{"nothing_anywhere", kNone, kNone, kNone, kBoth, "", 1,
                   "entrybox-play: EGAVGA.BGI and LITT.CHR not found in: WORK, BIN, SHARE\n"},
        FolderCase{"nothing_anywhere_started_beside_it", kNone, kNone, kNone, kBoth, "own", 1,
                   "entrybox-play: EGAVGA.BGI and LITT.CHR not found in: BIN, SHARE\n"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// (Links and permissions of POSIX's.)
#ifndef _WIN32
// A folder named for the data files that cannot be looked in says why, beside the files it
// lacks: not there, not a folder, a loop of symbolic links, no permission (where the test runs
// without root's right to look anywhere).
TEST(DataFolderTrouble, ANamedFolderThatCannotBeLookedInSaysWhy) {
  ScratchDir dir("datafolder");
  const fs::path file = dir.Path() / "file", loop = dir.Path() / "loop";
  const fs::path locked = dir.Path() / "locked", absent = dir.Path() / "absent";
  WriteText(file, "x");
  fs::create_symlink("loop", loop);
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::none);
  WriteText(dir.Path() / "s.play", kScript);
  struct Case {
    fs::path folder;
    std::string why;
  };
  std::vector<Case> cases = {{absent, "no such folder"},
                             {file, "not a folder"},
                             {loop, "Too many levels of symbolic links"}};
  if (geteuid() != 0) cases.push_back({locked, "Permission denied"});
  for (const Case& c : cases) {
    const Ran ran = RunIn(dir.Path(), ENTRYBOX_BUILD_DIR "/entrybox-play",
                          {"--dir", c.folder.string(), "s.play"});
    EXPECT_EQ(ran.status, 1) << c.folder;
    EXPECT_EQ(ran.err, "entrybox-play: EGAVGA.BGI and LITT.CHR not found in: " + c.folder.string() +
                           " (" + c.why + ")\n");
  }
  fs::permissions(locked, fs::perms::owner_all);
}

#endif  // _WIN32

}  // namespace
