// A script's steps carried out on the window's program timeline.
#include "hosts/sdl/scriptreplay.h"

#include <cstdio>

#include "hosts/kit/atomicfile.h"
#include "hosts/kit/keyaction.h"
#include "hosts/kit/screenshot.h"
#include "platform/port.h"

void ScriptReplay::ProgramWaits(uint64_t now) {
  if (!atNextWait_) return;
  // Cleared before Run, which sets it again if the next wait is also a `wait 0`.
  atNextWait_ = false;
  Run(now);
}

std::optional<uint64_t> ScriptReplay::Due() const {
  // due_ still holds an earlier wait's end here, so it must not be reported.
  if (atNextWait_) return std::nullopt;
  return due_;
}

void ScriptReplay::Run(uint64_t now) {
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    switch (step.kind) {
      case ScriptStep::Kind::kKey:
        DeliverKey({KeyAction::Kind::kKey, {step.code, step.scan}});
        break;
      case ScriptStep::Kind::kBreak:
        DeliverKey({KeyAction::Kind::kBreak, {}});
        break;
      case ScriptStep::Kind::kSnap: {
        std::string reason;
        if (!MakeFolderFor(step.path, reason) ||
            !WritePalettePng(step.path, TakeScreenShot(), &reason)) {
          std::fprintf(stderr, "entrybox: %s:%d: cannot write '%s': %s\n", name_.c_str(), step.line,
                       step.path.c_str(), reason.c_str());
          throw HostStop{kSnapFailed};
        }
        break;
      }
      case ScriptStep::Kind::kWait:
        if (step.micros == 0) {
          atNextWait_ = true;
        } else {
          // Counted from the caller's now: Run(5000) meeting a 1500 microsecond wait sets due_ to
          // 6500.
          due_ = now + step.micros;
        }
        // next_ is already past the wait, so the following Run resumes with the step after it.
        return;
    }
  }
  // A script ending in a wait gets here only on the Run after that wait.
  std::fprintf(stderr, "entrybox: the script ended while the program was still running\n");
  throw HostStop{kRanOut};
}
