// The small font's text source (assets/litt.strokes) compiled into the bytes of LITT.CHR.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The font file a source describes; throws SourceError at the first fault.
std::vector<uint8_t> CompileStrokeSource(std::string_view source);
