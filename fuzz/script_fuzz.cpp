// Fuzz target for the runner's script parser: any bytes must parse or fail cleanly, and
// what parses must hold together: steps in line order, waits in range, snapshots named.
#include <cstddef>
#include <cstdint>
#include <span>

#include "hosts/kit/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ParsedScript parsed = ParseScript(std::span(data, size));
  if (parsed.error) {
    // A failed parse names a line and a fault and leaves no steps behind.
    if (parsed.error->line < 1 || parsed.error->message.empty() || !parsed.steps.empty()) {
      __builtin_trap();
    }
    return 0;
  }
  int line = 1;
  for (const ScriptStep& step : parsed.steps) {
    if (step.line < line) __builtin_trap();
    line = step.line;
    if (step.kind == ScriptStep::Kind::kWait && step.micros > kScriptMaxWaitMillis * 1000) {
      __builtin_trap();
    }
    if (step.kind == ScriptStep::Kind::kSnap && step.path.empty()) __builtin_trap();
  }
  return 0;
}
