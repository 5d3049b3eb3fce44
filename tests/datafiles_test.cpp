// Tests of the two data files as the graphics kernel meets them on disk: every single-byte
// change and every truncation of EGAVGA.BGI and LITT.CHR, and files that are too long or are no
// regular file at all (a folder, a pipe with no writer, a device). Each run ends in one of the
// documented outcomes: the clean screen, graphics that do not start (driver) or text in the
// 8 x 8 font (font), or, for a change the loader accepts, a file that is still a valid one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/kit/screen/png.h"
#include "platform/formats/driverfile.h"
#include "platform/formats/fontfile.h"
#include "platform/graph.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes BuiltFile(const char* name) {
  return ReadBytes(std::string(ENTRYBOX_BUILD_DIR "/") + name);
}

// What one run of the kernel over a directory showed.
struct Shown {
  int16_t initResult = grOk;  // InitGraph's result
  int16_t fontResult = grOk;  // GraphResult after selecting the small font
  PalettePng screen;          // the screen after the text, when graphics started
};

// A directory holding a driver and a font file, and runs of the kernel over it.
class DataDir {
 public:
  DataDir() : dir_("datafiles") {}

  std::string Path(const char* name) const { return (dir_.Path() / name).string(); }

  void Remove(const char* name) { fs::remove_all(Path(name)); }

  // Starts graphics from the directory, draws the entry box's label and every character of
  // the small font, and leaves graphics again.
  Shown Run() {
    Shown shown;
    const std::string dir = dir_.Path().string();
    const PlayResult result = Play([&] {
      int16_t driver = VGA, mode = VGAHi;
      InitGraph(driver, mode, PString(std::string_view(dir)));
      shown.initResult = driver < 0 ? driver : grOk;
      if (driver < 0) return;
      SetTextStyle(SmallFont, HorizDir, 5);
      shown.fontResult = GraphResult();
      OutTextXY(85, 107, "TYP FILENAME .......");
      SetTextStyle(SmallFont, HorizDir, 6);
      std::string all;
      for (int c = 32; c < 255; ++c) all += static_cast<char>(c);
      OutTextXY(0, 200, PString(std::string_view(all).substr(0, 80)));
      OutTextXY(0, 260, PString(std::string_view(all).substr(80, 80)));
      OutTextXY(0, 320, PString(std::string_view(all).substr(160)));
      shown.screen = TakeScreenShot();
      CloseGraph();
    });
    EXPECT_EQ(result.exitCode, 0);
    return shown;
  }

 private:
  ScratchDir dir_;
};

bool SameScreen(const PalettePng& a, const PalettePng& b) {
  return a.pixels == b.pixels && a.palette.size() == b.palette.size() &&
         std::equal(a.palette.begin(), a.palette.end(), b.palette.begin(),
                    [](const PngRgb& x, const PngRgb& y) {
                      return x.r == y.r && x.g == y.g && x.b == y.b;
                    });
}

// The reference runs: both files as built, and the font missing.
struct References {
  Bytes driver = BuiltFile("EGAVGA.BGI");
  Bytes font = BuiltFile("LITT.CHR");
  Shown clean, fallback;
};

const References& Refs() {
  static const References* refs = [] {
    auto* r = new References;
    DataDir dir;
    WriteBytes(dir.Path("EGAVGA.BGI"), r->driver);
    WriteBytes(dir.Path("LITT.CHR"), r->font);
    r->clean = dir.Run();
    dir.Remove("LITT.CHR");
    r->fallback = dir.Run();
    return r;
  }();
  return *refs;
}

TEST(DataFiles, ReferenceRunsDiffer) {
  const References& refs = Refs();
  EXPECT_EQ(refs.clean.initResult, grOk);
  EXPECT_EQ(refs.clean.fontResult, grOk);
  EXPECT_EQ(refs.fallback.fontResult, grFontNotFound);
  EXPECT_FALSE(SameScreen(refs.clean.screen, refs.fallback.screen));
}

// The changed files of one data file: every offset with a few values (all bits cleared, all
// set, the top bit flipped), then every truncation.
std::vector<Bytes> Damaged(const Bytes& file) {
  std::vector<Bytes> out;
  for (size_t at = 0; at < file.size(); ++at) {
    for (const uint8_t value :
         {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(file[at] ^ 0x80)}) {
      if (value == file[at]) continue;
      Bytes changed = file;
      changed[at] = value;
      out.push_back(std::move(changed));
    }
  }
  for (size_t size = 0; size < file.size(); ++size) {
    out.emplace_back(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
  }
  return out;
}

// Every damaged driver file: graphics start as with the clean one, or do not start with the
// driver's documented result (an unusable file, or a valid one without the VGA's 640 x 480
// mode); a start with a changed file means the loader took it as valid.
TEST(DataFiles, EveryChangedByteAndTruncationOfTheDriver) {
  const References& refs = Refs();
  DataDir dir;
  WriteBytes(dir.Path("LITT.CHR"), refs.font);
  int clean = 0, refused = 0, accepted = 0;
  const std::vector<Bytes> files = Damaged(refs.driver);
  for (size_t i = 0; i < files.size(); ++i) {
    WriteBytes(dir.Path("EGAVGA.BGI"), files[i]);
    const Shown shown = dir.Run();
    if (shown.initResult != grOk) {
      EXPECT_TRUE(shown.initResult == grInvalidDriver || shown.initResult == grInvalidMode)
          << "file " << i << ": " << shown.initResult;
      ++refused;
    } else if (SameScreen(shown.screen, refs.clean.screen)) {
      ++clean;
    } else {
      EXPECT_TRUE(ParseDriverFile(files[i])) << "file " << i << " drew something else";
      ++accepted;
    }
  }
  std::printf("driver: %zu runs, %d clean, %d refused, %d valid but different\n", files.size(),
              clean, refused, accepted);
  EXPECT_GT(refused, 0);
}

// Every damaged font file: the clean text, or all text in the 8 x 8 font with the font's
// documented result; different text means the loader took the changed file as a valid font.
TEST(DataFiles, EveryChangedByteAndTruncationOfTheFont) {
  const References& refs = Refs();
  DataDir dir;
  WriteBytes(dir.Path("EGAVGA.BGI"), refs.driver);
  int clean = 0, fallback = 0, accepted = 0;
  const std::vector<Bytes> files = Damaged(refs.font);
  for (size_t i = 0; i < files.size(); ++i) {
    WriteBytes(dir.Path("LITT.CHR"), files[i]);
    const Shown shown = dir.Run();
    ASSERT_EQ(shown.initResult, grOk) << i;
    if (shown.fontResult == grInvalidFont) {
      EXPECT_TRUE(SameScreen(shown.screen, refs.fallback.screen)) << "file " << i;
      EXPECT_FALSE(ParseStrokeFontFile(files[i])) << i;
      ++fallback;
    } else if (SameScreen(shown.screen, refs.clean.screen)) {
      EXPECT_EQ(shown.fontResult, grOk) << i;
      ++clean;
    } else {
      EXPECT_EQ(shown.fontResult, grOk) << i;
      EXPECT_TRUE(ParseStrokeFontFile(files[i])) << "file " << i << " drew something else";
      ++accepted;
    }
  }
  std::printf("font: %zu runs, %d clean, %d fallback, %d valid but different\n", files.size(),
              clean, fallback, accepted);
  EXPECT_GT(fallback, 0);
}

// Files that are no regular file are as good as missing, and opening them never waits (a pipe
// without a writer would block an ordinary open for ever); a file longer than any of ours is
// unusable.
TEST(DataFiles, FoldersPipesDevicesAndOversizedFiles) {
  const References& refs = Refs();
  struct Case {
    const char* name;
    const char* file;
    enum { kFolder, kPipe, kDevice, kOversized } kind;
    int16_t initResult, fontResult;
  };
  const Case cases[] = {
      {"driver a folder", "EGAVGA.BGI", Case::kFolder, grFileNotFound, grOk},
      {"driver a pipe", "EGAVGA.BGI", Case::kPipe, grFileNotFound, grOk},
      {"driver a device", "EGAVGA.BGI", Case::kDevice, grFileNotFound, grOk},
      {"driver too long", "EGAVGA.BGI", Case::kOversized, grInvalidDriver, grOk},
      {"font a folder", "LITT.CHR", Case::kFolder, grOk, grFontNotFound},
      {"font a pipe", "LITT.CHR", Case::kPipe, grOk, grFontNotFound},
      {"font a device", "LITT.CHR", Case::kDevice, grOk, grFontNotFound},
      {"font too long", "LITT.CHR", Case::kOversized, grOk, grInvalidFont},
  };
  for (const Case& c : cases) {
    DataDir dir;
    WriteBytes(dir.Path("EGAVGA.BGI"), refs.driver);
    WriteBytes(dir.Path("LITT.CHR"), refs.font);
    dir.Remove(c.file);
    const std::string path = dir.Path(c.file);
    switch (c.kind) {
      case Case::kFolder:
        fs::create_directory(path);
        break;
      case Case::kPipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.name;
        break;
      case Case::kDevice:
        fs::create_symlink("/dev/zero", path);
        break;
      case Case::kOversized: {
        Bytes longer = std::string(c.file) == "LITT.CHR" ? refs.font : refs.driver;
        longer.resize(65537);
        WriteBytes(dir.Path(c.file), longer);
        break;
      }
    }
    const Shown shown = dir.Run();
    EXPECT_EQ(shown.initResult, c.initResult) << c.name;
    if (c.initResult != grOk) continue;
    EXPECT_EQ(shown.fontResult, c.fontResult) << c.name;
    EXPECT_TRUE(
        SameScreen(shown.screen, c.fontResult == grOk ? refs.clean.screen : refs.fallback.screen))
        << c.name;
  }
}

}  // namespace
