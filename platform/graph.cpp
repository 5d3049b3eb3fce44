// The graphics kernel: InitGraph with its driver file, the drawing state, bars, lines, text in
// the 8 x 8 and the stroked fonts, and saving and restoring screen rectangles.
//
// Index
//   State             what InitGraph sets and every call after it reads
//   Files             reading the driver and font files from InitGraph's directory
//   Start and end     InitGraph, CloseGraph, GraphResult, the "not initialized" stop
//   Drawing state     SetColor, SetFillStyle, SetTextStyle
//   Drawing           Bar, Line, Rectangle, pixels, OutTextXY
//   Images            ImageSize, GetImage, PutImage
#include "platform/graph.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/formats/driverfile.h"
#include "platform/formats/fontfile.h"
#include "platform/hostfile.h"
#include "platform/formats/littleendian.h"
#include "platform/glyphs.h"
#include "platform/hostcall.h"
#include "platform/planes.h"
#include "platform/raster.h"
#include "platform/video.h"

//=== State ======================================================================================

namespace {

// The fill patterns 0 to 11, drawn here: a set bit takes the fill colour.
constexpr std::array<FillPattern, 12> kPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // thin rising diagonals
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // thick rising diagonals
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // thick falling diagonals
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // thin falling diagonals
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // square grid
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal grid
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // widely spaced dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // closely spaced dots
}};

// The stroked fonts by number and the files they come from.
constexpr std::array<const char*, 5> kFontFiles = {nullptr, "TRIP.CHR", "LITT.CHR", "SANS.CHR",
                                                   "GOTH.CHR"};

// Stroked-font scale for CharSize 1 to 10; size 4 draws the design size itself.
constexpr std::array<StrokeScale, 11> kStrokeScales = {{
    {1, 1, 1, 1},  // 0: the design size
    {1, 2, 1, 2},
    {2, 3, 2, 3},
    {3, 4, 3, 4},
    {1, 1, 1, 1},
    {4, 3, 4, 3},
    {5, 3, 5, 3},
    {2, 1, 2, 1},
    {8, 3, 8, 3},
    {3, 1, 3, 1},
    {4, 1, 4, 1},
}};

// Extra heap InitGraph takes beside the driver, for the kernel's work buffer.
constexpr size_t kGraphBufferBytes = 4096;
// Driver and font files are small; anything longer is not one of ours.
constexpr size_t kMaxFileBytes = 65536;

struct LoadedFont {
  std::optional<StrokeFont> font;  // the parsed file, once loaded
  size_t heapBytes = 0;            // heap it holds
};

struct Kernel {
  bool active = false;
  int16_t result = grOk;
  std::string directory;  // where InitGraph found the driver; fonts come from there too
  size_t driverHeapBytes = 0;
  uint8_t colour = 15;
  uint16_t fillPattern = SolidFill;
  uint8_t fillColour = 15;
  uint16_t font = DefaultFont;  // what text is drawn in (0 when a font failed to load)
  uint16_t charSize = 1;
  std::array<LoadedFont, kFontFiles.size()> fonts;
  uint8_t textModeBefore = 3;
};

Kernel kernel;

}  // namespace

void GraphReset() {
  for (LoadedFont& loaded : kernel.fonts) HeapGive(loaded.heapBytes);
  HeapGive(kernel.driverHeapBytes);
  kernel = Kernel{};
}

//=== Files ======================================================================================

namespace {

// The file Name in Directory (InitGraph's path), found from the DOS current directory.
std::string PathOf(const std::string& directory, const char* name) {
  if (directory.empty()) return DosPath(name);
  const char last = directory.back();
  return DosPath((last == '/' || last == '\\') ? directory + name : directory + "/" + name);
}

// The bytes of a file, or nothing when it can't be opened or is no regular file; files longer
// than any of ours come back as too long to be valid (empty).
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  return ReadHostFile(path, kMaxFileBytes);
}

}  // namespace

//=== Start and end ==============================================================================

namespace {

// Every call but CloseGraph needs graphics started; without, the program stops here.
void RequireGraphics() {
  if (kernel.active) return;
  std::fputs("BGI Error: Graphics not initialized (use InitGraph)\n", stdout);
  Halt(1);
}

const char* DriverFileFor(int16_t driver) {
  switch (driver) {
    case 3:
    case 4:
    case 5:
    case VGA:
      return "EGAVGA.BGI";
    case 1:
    case 2:
      return "CGA.BGI";
    case 6:
      return "IBM8514.BGI";
    case 7:
      return "HERC.BGI";
    case 8:
      return "ATT.BGI";
    case 10:
      return "PC3270.BGI";
    default:
      return nullptr;
  }
}

int16_t StartGraphics(int16_t driver, int16_t mode, const std::string& directory) {
  if (driver == Detect) {
    driver = VGA;
    mode = VGAHi;
  }
  const char* name = DriverFileFor(driver);
  if (!name) return grInvalidDriver;
  const auto bytes = ReadFileBytes(PathOf(directory, name));
  if (!bytes) return grFileNotFound;
  const auto info = ParseDriverFile(*bytes);
  if (!info || info->driverNumber != driver) return grInvalidDriver;
  const DriverMode* chosen = nullptr;
  for (const DriverMode& m : info->modes) {
    if (m.number == mode) chosen = &m;
  }
  if (!chosen) return grInvalidMode;
  if (!HeapTake(bytes->size() + kGraphBufferBytes)) return grNoLoadMem;
  const uint8_t modeBefore = Mem(0x40, 0x49);
  if (!VideoSetGraphicsMode(chosen->width, chosen->height, info->palette)) {
    HeapGive(bytes->size() + kGraphBufferBytes);
    return grNotDetected;
  }
  BiosVideoModeSet(0x12, chosen->width / 8, chosen->height / 16);
  kernel = Kernel{};
  kernel.active = true;
  kernel.directory = directory;
  kernel.driverHeapBytes = bytes->size() + kGraphBufferBytes;
  kernel.textModeBefore = modeBefore;
  return grOk;
}

}  // namespace

void InitGraph(int16_t& GraphDriver, int16_t& GraphMode, const PString& PathToDriver) {
  if (kernel.active) CloseGraph();
  const int16_t result = StartGraphics(GraphDriver, GraphMode, PathToDriver.Str());
  if (result != grOk) {
    kernel.result = result;
    GraphDriver = result;
    return;
  }
  if (GraphDriver == Detect) {
    GraphDriver = VGA;
    GraphMode = VGAHi;
  }
}

void CloseGraph() {
  if (!kernel.active) return;
  const uint8_t modeBefore = kernel.textModeBefore;
  GraphReset();
  VideoSetTextMode();
  BiosVideoModeSet(modeBefore, 80, 25);
}

int16_t GraphResult() {
  const int16_t result = kernel.result;
  kernel.result = grOk;
  return result;
}

//=== Drawing state ==============================================================================

void SetColor(uint16_t Color) {
  RequireGraphics();
  kernel.colour = static_cast<uint8_t>(Color & 15);
}

void SetFillStyle(uint16_t Pattern, uint16_t Color) {
  RequireGraphics();
  if (Pattern >= kPatterns.size()) {
    kernel.result = grError;
    return;
  }
  kernel.fillPattern = Pattern;
  kernel.fillColour = static_cast<uint8_t>(Color & 15);
}

namespace {

// Loads stroked font Number if it isn't yet; false (with the result set) when it can't be.
bool EnsureFont(uint16_t number) {
  LoadedFont& loaded = kernel.fonts[number];
  if (loaded.font) return true;
  const auto bytes = ReadFileBytes(PathOf(kernel.directory, kFontFiles[number]));
  if (!bytes) {
    kernel.result = grFontNotFound;
    return false;
  }
  auto font = ParseStrokeFontFile(*bytes);
  if (!font) {
    kernel.result = grInvalidFont;
    return false;
  }
  if (!HeapTake(bytes->size())) {
    kernel.result = grNoFontMem;
    return false;
  }
  loaded.font = std::move(font);
  loaded.heapBytes = bytes->size();
  return true;
}

}  // namespace

void SetTextStyle(uint16_t Font, uint16_t Direction, uint16_t CharSize) {
  RequireGraphics();
  if (Font >= kFontFiles.size()) {
    kernel.result = grInvalidFontNum;
    return;
  }
  if (Direction != HorizDir) kernel.result = grError;  // text here always runs horizontally
  if (CharSize > 10) CharSize = 10;
  if (Font != DefaultFont && !EnsureFont(Font)) {
    // A font that can't be had leaves text in the 8 x 8 font at size 1; it is tried again
    // the next time it is selected.
    kernel.font = DefaultFont;
    kernel.charSize = 1;
    return;
  }
  kernel.font = Font;
  kernel.charSize = CharSize;
}

//=== Drawing ====================================================================================

namespace {

ClipRect Viewport() {
  return WholeSurface(VideoSurface());
}

// Tells the watcher of the screen's text, if there is one, that the rectangle was painted over.
void TellPainted(int x1, int y1, int x2, int y2) {
  if (ScreenTextWatcher* watcher = CurrentTextWatcher()) {
    watcher->AreaPainted(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }
}

// Tells the watcher of the screen's text, if there is one, that Text was drawn at (X, Y) in the
// current font: its box from there, as wide as the characters advance and as tall as the font.
void TellText(int x, int y, std::string_view text) {
  ScreenTextWatcher* watcher = CurrentTextWatcher();
  if (!watcher) return;
  const LoadedFont& loaded = kernel.fonts[kernel.font];
  int width = 0, height = 0;
  if (kernel.font == DefaultFont || !loaded.font) {
    const int size = std::max<int>(kernel.charSize, 1);
    width = 8 * size * static_cast<int>(text.size());
    height = 8 * size;
  } else {
    const StrokeFont& font = *loaded.font;
    const StrokeScale& scale = kStrokeScales[kernel.charSize];
    int advance = 0;
    for (const char c : text) {
      if (const StrokeGlyph* glyph = font.Find(static_cast<unsigned char>(c))) {
        advance += glyph->advance;
      }
    }
    width = ScaleRounded(advance, scale.mulX, scale.divX);
    height = ScaleRounded(font.descent - font.top, scale.mulY, scale.divY) + 1;
  }
  if (width > 0 && height > 0) watcher->TextDrawn(x, y, width, height, text);
}

}  // namespace

void Bar(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  RequireGraphics();
  RasterFill(VideoSurface(), Viewport(), X1, Y1, X2, Y2, kPatterns[kernel.fillPattern],
             kernel.fillColour, 0);
  TellPainted(X1, Y1, X2, Y2);
  VideoChangedRows(Y1, Y2);
}

void Line(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  RequireGraphics();
  RasterLine(VideoSurface(), Viewport(), X1, Y1, X2, Y2, kernel.colour);
  VideoChangedRows(Y1, Y2);
}

void Rectangle(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  Line(X1, Y1, X2, Y1);
  Line(X2, Y1, X2, Y2);
  Line(X2, Y2, X1, Y2);
  Line(X1, Y2, X1, Y1);
}

void OutTextXY(int16_t X, int16_t Y, const PString& TextString) {
  RequireGraphics();
  if (TextString.Length() == 0) return;
  const LoadedFont& loaded = kernel.fonts[kernel.font];
  if (kernel.font == DefaultFont || !loaded.font) {
    DrawBitmapText(VideoSurface(), Viewport(), X, Y, TextString.View(), kernel.charSize,
                   kernel.colour);
  } else {
    DrawStrokeText(VideoSurface(), Viewport(), X, Y, TextString.View(), *loaded.font,
                   kStrokeScales[kernel.charSize], kernel.colour);
  }
  TellText(X, Y, TextString.View());
  VideoChanged();
}

//=== Images =====================================================================================

namespace {

// A saved image: width - 1, height - 1 and a reserved word, then the rectangle's bit planes,
// four a row (planes.h).
constexpr int kImageHeaderBytes = 6;

}  // namespace

uint16_t ImageSize(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  RequireGraphics();
  const long size = (static_cast<long>(X2) - X1 + 8) / 8 * 4 * (static_cast<long>(Y2) - Y1 + 1) +
                    kImageHeaderBytes;
  if (X2 < X1 || Y2 < Y1 || size > 0xFFFF) {
    kernel.result = grError;
    return 0;
  }
  return static_cast<uint16_t>(size);
}

void GetImage(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, void* BitMap) {
  RequireGraphics();
  if (X2 < X1 || Y2 < Y1 || ImageSize(X1, Y1, X2, Y2) == 0) return;
  const int width = X2 - X1 + 1, height = Y2 - Y1 + 1;
  uint8_t* out = static_cast<uint8_t*>(BitMap);
  const std::span<uint8_t> header(out, kImageHeaderBytes);
  WriteU16(header, 0, static_cast<uint16_t>(width - 1));
  WriteU16(header, 2, static_cast<uint16_t>(height - 1));
  WriteU16(header, 4, 0);
  SaveBitPlanes(VideoSurface(), X1, Y1, width, height, out + kImageHeaderBytes);
}

void PutImage(int16_t X, int16_t Y, const void* BitMap, uint16_t BitBlt) {
  RequireGraphics();
  if (BitBlt != CopyPut) {
    kernel.result = grError;
    return;
  }
  const uint8_t* in = static_cast<const uint8_t*>(BitMap);
  const std::span<const uint8_t> header(in, kImageHeaderBytes);
  const int width = ReadU16(header, 0) + 1, height = ReadU16(header, 2) + 1;
  DrawBitPlanes(VideoSurface(), Viewport(), X, Y, width, height, in + kImageHeaderBytes);
  TellPainted(X, Y, X + width - 1, Y + height - 1);
  VideoChangedRows(Y, Y + height - 1);
}
