// Runs on the scripted host, and the trace as text.
#include "hosts/kit/script/scriptedhost.h"

#include <algorithm>
#include <cstdio>

PlayResult PlayScript(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, size_t heapBytes) {
  StepList list(steps);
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
  host.Stopped();
  InstallHost(nullptr);
  return result;
}

std::string FormatTraceEvent(const TraceEvent& event) {
  char ms[32];
  std::snprintf(ms, sizeof ms, "%llu.%03llu", static_cast<unsigned long long>(event.micros / 1000),
                static_cast<unsigned long long>(event.micros % 1000));
  std::string stamp = ms;
  while (stamp.back() == '0') stamp.pop_back();
  if (stamp.back() == '.') stamp.pop_back();
  return stamp + " " + event.what + "\n";
}

std::string FormatTrace(const std::vector<TraceEvent>& trace) {
  std::string text;
  for (const TraceEvent& event : trace) text += FormatTraceEvent(event);
  return text;
}
