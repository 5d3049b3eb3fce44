// Compiles the driver's text source: a `driver N` line, one to eight `mode N W H C` lines,
// then the 16 palette lines `N R G B name`, every value checked against what the file allows.
#include "tools/driversource.h"

#include <algorithm>
#include <string>

#include "platform/formats/driverfile.h"
#include "tools/sourcetext.h"

namespace {

// The error text for a ninth mode spells out this limit, so the two change together.
constexpr int kMaxModes = 8;
constexpr int kPaletteSize = 16;

}  // namespace

// One pass over the lines, where what has been collected so far decides which line may come next.
// A mode needs the driver line and a palette entry needs a mode, so checking `modes` alone also
// proves the driver number is known. The first fault throws, so bytes are returned only for a
// complete source.
std::vector<uint8_t> CompileDriverSource(std::string_view source) {
  const std::vector<SourceLine> lines = SplitLines(source);
  bool haveDriver = false;
  long driverNumber = 0;
  std::vector<DriverMode> modes;
  std::vector<DacColour> palette;

  for (const SourceLine& line : lines) {
    if (IsBlankOrComment(line.text)) continue;
    const std::vector<std::string_view> words = Words(line.text);
    const int n = line.number;
    if (words[0] == "driver") {
      if (haveDriver) throw SourceError(n, "a second driver line");
      if (words.size() != 2) throw SourceError(n, "expected 'driver N'");
      driverNumber = ExpectNumber(words[1], 0, 0xFFFF, "the driver number", n);
      haveDriver = true;
    } else if (words[0] == "mode") {
      if (!haveDriver) throw SourceError(n, "the driver line comes first");
      // The first palette entry closes the mode list.
      if (!palette.empty()) throw SourceError(n, "mode lines come before the palette");
      if (modes.size() == kMaxModes) throw SourceError(n, "a driver has at most 8 modes");
      if (words.size() != 5) throw SourceError(n, "expected 'mode NUMBER WIDTH HEIGHT COLOURS'");
      DriverMode mode;
      // ExpectNumber's range is what keeps this cast, and those below, from dropping high bits.
      mode.number = static_cast<uint16_t>(ExpectNumber(words[1], 0, 0xFFFF, "the mode number", n));
      mode.width = static_cast<uint16_t>(ExpectNumber(words[2], 1, 640, "the width", n));
      mode.height = static_cast<uint16_t>(ExpectNumber(words[3], 1, 480, "the height", n));
      // The lower and upper bounds are equal, so 16 is the one value accepted.
      mode.colours = static_cast<uint16_t>(ExpectNumber(words[4], 16, 16, "the colours", n));
      for (const DriverMode& earlier : modes) {
        if (earlier.number == mode.number) {
          throw SourceError(n, "mode " + std::to_string(mode.number) + " is listed twice");
        }
      }
      modes.push_back(mode);
    } else if (ParseNumber(words[0], 0, 0xFFFF)) {
      if (modes.empty()) throw SourceError(n, "the palette follows the mode lines");
      const long expected = static_cast<long>(palette.size());
      // This has to precede the index comparison: after entry 15 the expected index is 16, so a
      // line starting with 16 would match and become a seventeenth entry.
      if (expected == kPaletteSize) throw SourceError(n, "the palette has 16 entries, 0 to 15");
      // The index must equal the count so far, which rules out gaps and repeats: after entries 0
      // to 2, only 3 is accepted. The dereference relies on the same call having succeeded in the
      // branch condition.
      if (*ParseNumber(words[0], 0, 0xFFFF) != expected) {
        throw SourceError(n, "expected palette entry " + std::to_string(expected) + ", found " +
                                 std::string(words[0]));
      }
      // The name is required but not stored, and it may run to several words.
      if (words.size() < 5) throw SourceError(n, "expected 'N RED GREEN BLUE name'");
      DacColour colour;
      colour.red = static_cast<uint8_t>(ExpectNumber(words[1], 0, 63, "red", n));
      colour.green = static_cast<uint8_t>(ExpectNumber(words[2], 0, 63, "green", n));
      colour.blue = static_cast<uint8_t>(ExpectNumber(words[3], 0, 63, "blue", n));
      palette.push_back(colour);
    } else {
      throw SourceError(n, "expected 'driver', 'mode' or a palette line 'N RED GREEN BLUE name'");
    }
  }

  const int end = lines.empty() ? 1 : lines.back().number;
  if (!haveDriver) throw SourceError(end, "no driver line");
  if (modes.empty()) throw SourceError(end, "no mode lines");
  if (palette.size() != kPaletteSize) {
    throw SourceError(end, "the palette stops after " + std::to_string(palette.size()) +
                               " entries; it has 16, 0 to 15");
  }

  DriverInfo driver;
  driver.driverNumber = static_cast<uint16_t>(driverNumber);
  driver.modes = modes;
  // std::copy does not check the destination's size; the count was fixed at 16 above.
  std::copy(palette.begin(), palette.end(), driver.palette.begin());
  return EncodeDriverFile(driver);
}
