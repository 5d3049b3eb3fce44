// libFuzzer target for the EGAVGA.BGI loader: any bytes, never a read outside them, and what
// it accepts keeps the file's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/formats/driverfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<DriverInfo> driver = ParseDriverFile(std::span<const uint8_t>(data, size));
  if (!driver) return 0;
  if (driver->modes.empty() || driver->modes.size() > 8) std::abort();
  for (const DriverMode& mode : driver->modes) {
    if (mode.width < 1 || mode.width > 640 || mode.height < 1 || mode.height > 480) std::abort();
  }
  for (const DacColour& c : driver->palette) {
    if (c.red > 63 || c.green > 63 || c.blue > 63) std::abort();
  }
  return 0;
}
