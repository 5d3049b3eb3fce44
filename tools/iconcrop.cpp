// entrybox-iconcrop: cuts the program's icon out of a screenshot of its own screen. Usage:
//   entrybox-iconcrop SCREEN.png X Y SIZE SCALE OUT.png
// writes the SIZE x SIZE square at (X, Y), every pixel made SCALE x SCALE, as a palette PNG, the
// writer's smallest (the icons are installed with the program).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/kit/screen/png.h"

namespace {

int Number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (*text && !*end && value >= 0 && value <= 4096) ? static_cast<int>(value) : -1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "entrybox-iconcrop: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return Fail("usage: entrybox-iconcrop SCREEN.png X Y SIZE SCALE OUT.png");
  const auto screen = ReadPalettePng(argv[1]);
  if (!screen) return Fail(std::string("cannot read ") + argv[1]);
  const int x = Number(argv[2]), y = Number(argv[3]), size = Number(argv[4]),
            scale = Number(argv[5]);
  if (x < 0 || y < 0 || size < 1 || scale < 1 || x + size > screen->width ||
      y + size > screen->height) {
    return Fail("the square is not inside the screen");
  }
  PalettePng icon{size * scale, size * scale, {}, screen->palette};
  icon.pixels.resize(static_cast<size_t>(icon.width) * icon.height);
  for (int row = 0; row < icon.height; ++row) {
    for (int column = 0; column < icon.width; ++column) {
      icon.pixels[static_cast<size_t>(row) * icon.width + column] =
          screen->pixels[static_cast<size_t>(y + row / scale) * screen->width + x + column / scale];
    }
  }
  std::string reason;
  if (!WritePalettePng(argv[6], icon, &reason, PngEffort::kSmallest))
    return Fail(argv[6] + (": " + reason));
  return 0;
}
