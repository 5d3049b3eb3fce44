// Screen comparisons for tests, with the pictures written out when they differ.
#include "tests/testkit/screens.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// The directory is made on demand, and making one that exists is no error. The same name and kind
// give the same path, so two comparisons under one name share their files.
std::string OutputPath(const std::string& name, const char* kind) {
  const std::filesystem::path dir = std::filesystem::path(ENTRYBOX_BUILD_DIR) / "test-screens";
  std::filesystem::create_directories(dir);
  return (dir / (name + "." + kind + ".png")).string();
}

std::string GoldenPath(const std::string& name) {
  return std::string(ENTRYBOX_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

}  // namespace

std::vector<PngRgb> StandardPalette() {
  static const uint8_t kDac[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  std::vector<PngRgb> palette;
  for (const auto& c : kDac) {
    // The table holds 6-bit components. Moving them up two bits and repeating their top two bits
    // at the bottom fills the whole 8-bit range: 21 becomes 84 | 1 = 85, 42 becomes 168 | 2 = 170
    // and 63 becomes 252 | 3 = 255, where a plain shift would stop at 252.
    auto eight = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
    palette.push_back({eight(c[0]), eight(c[1]), eight(c[2])});
  }
  return palette;
}

testing::AssertionResult SameScreen(const std::string& name, const PalettePng& actual,
                                    const PalettePng& expected) {
  std::ostringstream why;
  // The sizes must be settled first: the loops below run over the actual picture's size and index
  // both pixel arrays with it.
  if (actual.width != expected.width || actual.height != expected.height) {
    why << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
        << expected.height;
  } else {
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
      for (int x = 0; x < actual.width; ++x) {
        // Colour numbers are compared, not the colours they stand for, so two pictures that differ
        // only in their palettes count as the same.
        const int a = actual.pixels[y * actual.width + x];
        const int e = expected.pixels[y * expected.width + x];
        if (a == e) continue;
        // Each difference is counted, but only the first eight are listed, in row order, to keep
        // the message short.
        if (++differing <= 8) why << " (" << x << "," << y << ")=" << a << " not " << e << ";";
      }
    }
    if (differing == 0) return testing::AssertionSuccess();
    why << " " << differing << " pixels differ";
  }
  const std::string actualPath = OutputPath(name, "actual");
  const std::string expectedPath = OutputPath(name, "expected");
  WritePalettePng(actualPath, actual);
  WritePalettePng(expectedPath, expected);
  return testing::AssertionFailure() << name << ":" << why.str() << "\n  actual:   " << actualPath
                                     << "\n  expected: " << expectedPath;
}

bool UpdatingGolden() {
  const char* update = std::getenv("ENTRYBOX_UPDATE_GOLDEN");
  // Only the exact value 1 turns updating on; when the variable is unset, empty or anything else,
  // the tests compare.
  return update && std::string(update) == "1";
}

testing::AssertionResult MatchesGolden(const std::string& name, const PalettePng& actual) {
  const std::string path = GoldenPath(name);
  // While updating, nothing is compared: the test passes as soon as the file is written.
  if (UpdatingGolden()) {
    // A golden picture is kept in the tree: the writer's smallest file of it.
    if (!WritePalettePng(path, actual, nullptr, PngEffort::kSmallest)) {
      return testing::AssertionFailure() << "cannot write " << path;
    }
    return testing::AssertionSuccess();
  }
  const auto golden = ReadPalettePng(path);
  if (!golden) {
    // There is no expected picture to set beside it, so only the actual one is written, ready to
    // be looked at before a golden file is made of it.
    WritePalettePng(OutputPath(name, "actual"), actual);
    return testing::AssertionFailure()
           << "no golden picture " << path << " (ENTRYBOX_UPDATE_GOLDEN=1 makes it)";
  }
  return SameScreen(name, actual, *golden);
}
