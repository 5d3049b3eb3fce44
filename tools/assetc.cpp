// entrybox-assetc: the asset compiler. Turns the text sources in assets/ into the files the
// program reads (EGAVGA.BGI, LITT.CHR) and into the C++ table of the built-in 8x8 font.
//
//   entrybox-assetc driver SRC OUT       the driver file
//   entrybox-assetc strokefont SRC OUT   the stroked font file
//   entrybox-assetc bitmapfont SRC OUT   the 8x8 font as C++ source
//
// A fault in a source is reported as `SRC:LINE: message` on stderr with exit status 1, and
// nothing is written; OUT appears only whole, written to a temporary file and renamed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/driverfile.h"
#include "platform/formats/fontfile.h"
#include "tools/bitmapsource.h"
#include "tools/driversource.h"
#include "tools/sourcetext.h"
#include "tools/strokesource.h"

namespace {

namespace fs = std::filesystem;

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

// Writes `bytes` to OUT.tmp and renames it to OUT, so OUT is never left half written.
bool WriteFileWhole(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code fault;
  fs::rename(temporary, path, fault);
  if (fault) fs::remove(temporary, fault);
  return !fault;
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The file a source compiles to, for the kind of asset named on the command line. Driver
// and font files are checked with the program's own loaders before they are written.
std::string Compile(std::string_view kind, std::string_view source, const std::string& srcPath) {
  if (kind == "driver") {
    const std::vector<uint8_t> bytes = CompileDriverSource(source);
    if (!ParseDriverFile(bytes)) throw std::logic_error("the driver loader rejects the output");
    return AsString(bytes);
  }
  if (kind == "strokefont") {
    const std::vector<uint8_t> bytes = CompileStrokeSource(source);
    if (!ParseStrokeFontFile(bytes)) throw std::logic_error("the font loader rejects the output");
    return AsString(bytes);
  }
  // bitmapfont: the generated file names its source as the directory and file name, e.g.
  // assets/font8x8.txt, whatever path the build passes.
  const fs::path src(srcPath);
  return BitmapFontCpp(ParseBitmapSource(source),
                       (src.parent_path().filename() / src.filename()).generic_string());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc == 4 ? argv[1] : "";
  if (kind != "driver" && kind != "strokefont" && kind != "bitmapfont") {
    std::cerr << "usage: entrybox-assetc driver|strokefont|bitmapfont SRC OUT\n";
    return 1;
  }
  const std::string src = argv[2], out = argv[3];
  std::string source;
  if (!ReadFile(src, source)) {
    std::cerr << src << ": cannot read\n";
    return 1;
  }
  std::string result;
  try {
    result = Compile(kind, source, src);
  } catch (const SourceError& error) {
    std::cerr << src << ":" << error.Line() << ": " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << src << ": " << error.what() << "\n";
    return 1;
  }
  if (!WriteFileWhole(out, result)) {
    std::cerr << out << ": cannot write\n";
    return 1;
  }
  return 0;
}
