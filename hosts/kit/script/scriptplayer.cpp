// A script's steps carried out on a program's timeline.
#include "hosts/kit/script/scriptplayer.h"

#include "hosts/kit/keyboard/keyaction.h"
#include "platform/port.h"

void ScriptPlayer::ProgramWaits(uint64_t now) {
  if (!atNextWait_) return;
  atNextWait_ = false;
  Run(now);
}

std::optional<uint64_t> ScriptPlayer::Due() const {
  if (atNextWait_) return std::nullopt;
  return due_;
}

void ScriptPlayer::Run(uint64_t now) {
  while (const std::optional<ScriptStep> next = steps_.Next()) {
    const ScriptStep& step = *next;
    switch (step.kind) {
      case ScriptStep::Kind::kKey:
        DeliverKey({KeyAction::Kind::kKey, {step.code, step.scan}});
        break;
      case ScriptStep::Kind::kBreak:
        DeliverKey({KeyAction::Kind::kBreak, {}});
        break;
      case ScriptStep::Kind::kSnap:
        if (!onSnap_(step)) throw HostStop{kFailed};
        break;
      case ScriptStep::Kind::kWait:
        if (step.micros == 0) {
          atNextWait_ = true;
        } else {
          due_ = now + step.micros;
        }
        return;
    }
  }
  if (steps_.Fault()) throw HostStop{kFailed};
  ranOut_ = true;
  throw HostStop{kRanOut};
}
