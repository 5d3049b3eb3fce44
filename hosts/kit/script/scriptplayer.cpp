// A script's steps carried out on a program's timeline, and the end of the script.
#include "hosts/kit/script/scriptplayer.h"

#include "hosts/kit/keyboard/keyaction.h"
#include "platform/port.h"

void ScriptPlayer::Start() {
  // Before the program's first step: whatever is due at time 0 is, and the program then runs
  // up to its first wait as it would at a sleep that ends then.
  until_ = 0;
  Run(0);
}

void ScriptPlayer::SleepStarts(uint64_t now, uint64_t micros) {
  WaitStarts(now, now + micros);
}

void ScriptPlayer::KeyWaitStarts(uint64_t now) {
  WaitStarts(now, std::nullopt);
}

void ScriptPlayer::WaitStarts(uint64_t now, std::optional<uint64_t> until) {
  until_ = until;
  keyCame_ = false;
  if (ended_) {
    if (!until || *until > *ended_) RanOutNow();
    return;
  }
  if (!due_) due_ = now;  // a pending `wait 0` ends here
}

std::optional<uint64_t> ScriptPlayer::Next() const {
  if (!due_) return std::nullopt;
  if (until_) return *due_ <= *until_ ? due_ : std::nullopt;
  return keyCame_ ? std::nullopt : due_;
}

void ScriptPlayer::RunNext() {
  if (const std::optional<uint64_t> next = Next()) Run(*next);
}

void ScriptPlayer::Run(uint64_t now) {
  while (const std::optional<ScriptStep> next = steps_.Next()) {
    const ScriptStep& step = *next;
    switch (step.kind) {
      case ScriptStep::Kind::kKey:
        DeliverKey({KeyAction::Kind::kKey, {step.code, step.scan}});
        keyCame_ = true;
        break;
      case ScriptStep::Kind::kBreak:
        DeliverKey({KeyAction::Kind::kBreak, {}});
        keyCame_ = true;
        break;
      case ScriptStep::Kind::kSnap:
        if (!onSnap_(step)) throw HostStop{kFailed};
        break;
      case ScriptStep::Kind::kWait:
        due_ = step.micros == 0 ? std::nullopt : std::optional<uint64_t>(now + step.micros);
        return;
    }
  }
  if (steps_.Fault()) throw HostStop{kFailed};
  // The script's last moment: the program goes on with it as long as it does not sleep past
  // it, and a wait for a key goes on only when a key came.
  ended_ = now;
  due_.reset();
  if (until_ ? *until_ > now : !keyCame_) RanOutNow();
}

void ScriptPlayer::RanOutNow() {
  ranOut_ = true;
  throw HostStop{kRanOut};
}
