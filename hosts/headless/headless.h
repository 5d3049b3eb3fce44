// The headless host: the program on a memory screen with a virtual clock, driven by a script
// of keys, waits and snapshots. The clock moves only when the program waits (BiosDelay(n)
// advances it by exactly n ms; drawing takes no time), and the script is read whenever the
// clock reaches its next wait, so a run is the same every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/kit/script.h"
#include "hosts/kit/png.h"
#include "platform/port.h"

// One thing that happened, at a virtual time.
struct TraceEvent {
  uint64_t micros = 0;  // virtual time since the program started
  std::string what;     // "sound 100", "nosound", "beep", "graphics on", "graphics off", "exit 0"
};

// What the runner does with a snapshot; false stops the run (the file could not be written).
using SnapHandler = std::function<bool(const ScriptStep& step, const PalettePng& shot)>;

// Everything a headless run produced.
struct PlayResult {
  int exitCode = 0;               // the program's exit code, or 124 when the script ran out
  bool scriptRanOut = false;      // the script ended while the program still ran
  std::vector<TraceEvent> trace;  // the events in order
  PalettePng finalScreen;         // the screen when the program ended or left graphics
};

// Runs Program under Steps on the headless host with a heap of HeapBytes.
PlayResult PlayScript(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, size_t heapBytes = kDefaultHeapBytes);

// The screen as it is now: 640 x 480 colour numbers in the palette the DAC holds.
PalettePng TakeScreenShot();

// A trace as text: one "MS EVENT" line an event, MS in milliseconds with up to 3 decimals.
std::string FormatTrace(const std::vector<TraceEvent>& trace);
