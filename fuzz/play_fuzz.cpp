// Fuzzes the whole program under arbitrary runner scripts: whatever keys arrive, in whatever
// order and timing, the demo must end with one of its exit codes and the entry box must keep
// its limits. Run from a directory holding EGAVGA.BGI and LITT.CHR.
#include <cstdint>
#include <cstdlib>

#include "demo/demo.h"
#include "entry/inputdialog.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ParsedScript script = ParseScript({data, size});
  if (script.error) return 0;
  // Long virtual waits only repeat the blink; keep each run short.
  uint64_t total = 0;
  for (const ScriptStep& step : script.steps) total += step.micros;
  if (total > 60'000'000) return 0;
  const PlayResult result = PlayScript(script.steps, EntryBoxDemo,
                                       [](const ScriptStep&, const PalettePng&) { return true; });
  switch (result.exitCode) {
    case 0:
    case 1:
    case 124:
    case 203:
    case 255:
      break;
    default:
      std::abort();
  }
  if (Length(EditText) > 40 || Length(EnteredText) > 40) std::abort();
  return 0;
}
