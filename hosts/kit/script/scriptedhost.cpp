// Runs on the scripted host, and the trace as text.
#include "hosts/kit/script/scriptedhost.h"

#include <algorithm>

PlayResult PlayScript(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, size_t heapBytes) {
  StepList list(steps);
  // The empty braces are an empty TraceSink, so Record puts the events into the result's trace.
  // The list lives on this frame and outlasts the run that reads from it.
  return PlayScript(list, program, onSnap, {}, heapBytes);
}

PlayResult PlayScript(StepSource& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, const TraceSink& trace, size_t heapBytes,
                      const FrameHandler& onFrame) {
  PlayResult result;
  ScriptedHost host(steps, onSnap, result, trace);
  host.WatchFrames(onFrame);
  InstallHost(&host);
  result.exitCode = RunProgram(program, heapBytes);
  // When ProgramEnding has already kept the final screen and handed on the last frame, this
  // changes neither. It matters for a run that the script stopped, which gets both here.
  host.Stopped();
  InstallHost(nullptr);
  return result;
}

std::string FormatTraceEvent(const TraceEvent& event) {
  // Milliseconds, with as many of the three decimals as are not trailing zeros.
  std::string stamp = std::to_string(event.micros / 1000);
  if (event.micros % 1000 != 0) {
    // Adding 1000 keeps the leading zeros: 1050 microseconds leave 50, which becomes "1050", then
    // "050", then "05", and the stamp reads 1.05. The remainder is not zero, so the loop meets
    // another digit before the string is empty.
    std::string decimals = std::to_string(event.micros % 1000 + 1000).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    stamp += "." + decimals;
  }
  return stamp + " " + event.what + "\n";
}

std::string FormatTrace(const std::vector<TraceEvent>& trace) {
  std::string text;
  for (const TraceEvent& event : trace) text += FormatTraceEvent(event);
  return text;
}
