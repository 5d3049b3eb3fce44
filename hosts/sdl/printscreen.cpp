// Print Screen's numbered screenshots of the window's screen.
#include "hosts/sdl/printscreen.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "hosts/kit/output/atomicfile.h"
#include "hosts/kit/screen/png.h"
#include "hosts/kit/screen/screenimage.h"
#include "hosts/kit/system/filenames.h"

namespace {

// The most shots one folder takes.
constexpr int kMaxShots = 9999;

}  // namespace

bool ScreenshotFolder::CheckWritable(std::string& reason) const {
  // The temporary file a shot is written through, made in the folder and dropped again.
  AtomicFile probe;
  return probe.Open((folder_.empty() ? std::string() : folder_ + "/") + ".entrybox-probe", reason);
}

std::string ScreenshotFolder::Take() {
  const std::string prefix = folder_.empty() ? std::string() : folder_ + "/";
  for (int n = last_ + 1; n <= kMaxShots; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "entrybox-%04d.png", n);
    const std::string path = prefix + file;
    // Anything of that name is there, a link that leads nowhere too.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(FilePath(path), error))) continue;
    last_ = n;
    std::string reason;
    if (!WritePalettePng(path, TakeScreenShot(), &reason)) {
      std::fprintf(stderr, "entrybox: cannot write the screenshot '%s': %s\n", path.c_str(),
                   reason.c_str());
      failed_ = true;
      return "";
    }
    std::fprintf(stderr, "entrybox: screenshot written to %s\n", path.c_str());
    return file;
  }
  std::fprintf(stderr, "entrybox: no screenshot: %sentrybox-%04d.png is taken\n", prefix.c_str(),
               kMaxShots);
  failed_ = true;
  return "";
}
