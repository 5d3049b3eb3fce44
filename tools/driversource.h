// The driver's text source (assets/egavga.drv) compiled into the bytes of EGAVGA.BGI.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The driver file a source describes; throws SourceError at the first fault.
std::vector<uint8_t> CompileDriverSource(std::string_view source);
