// The browser host and the page's entry point: the program on the page's main thread, its
// waits suspended through ASYNCIFY while the page goes on. The screen goes to a canvas, only
// the box that changed and converted through the palette there; keys come from the page's
// key events through the PC keyboard rules, and the text a soft keyboard, an input method or a
// paste sends, with the on-screen keys, through the kit's text keys at the program's pace; the
// speaker is the kit's square wave, played through Web Audio from the first key on. What the
// screen says in words goes to the page for a screen reader. What the program writes goes to
// the text screen under the canvas (prelude.js); the data files are the page's own, on the disk
// page.js keeps. With a script to replay in the address (?replay=... or #replay=...), its keys
// come from the kit's script player instead of the page's, in real time as entrybox --replay
// plays it. With a script to play (?play=...), the page runs on the kit's scripted host
// instead, the runner's virtual clock with the script's keys: the exact test mode.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/keyboard/keyaction.h"
#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/keyboard/pacedtyping.h"
#include "hosts/kit/keyboard/pckeyboard.h"
#include "hosts/kit/keyboard/textkeys.h"
#include "hosts/kit/screen/framescaler.h"
#include "hosts/kit/screen/screentext.h"
#include "hosts/kit/script/realtimereplay.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"
#include "hosts/kit/script/scriptplayer.h"
#include "hosts/kit/sound/speakerclock.h"
#include "hosts/kit/sound/speakerwave.h"
#include "hosts/kit/time/programclock.h"
#include "hosts/web/browserkeys.h"
#include "hosts/web/page.h"
#include "hosts/web/pagedisk.h"
#include "hosts/web/pagefiles.h"
#include "platform/port.h"

namespace {

// The canvas: the screen as shown, and canvas pixels (RGBA bytes) for the whole screen.
class PageScreen {
 public:
  void Open(const std::array<DacColour, 16>& palette) {
    for (size_t i = 0; i < palette.size(); ++i) {
      colours_[i] = 0xFF000000u | uint32_t{DacTo8Bit(palette[i].blue)} << 16 |
                    uint32_t{DacTo8Bit(palette[i].green)} << 8 | DacTo8Bit(palette[i].red);
    }
    everything_ = changed_ = true;
    entrybox_show_screen(1);
  }
  void Changed() { changed_ = true; }
  void Close() {
    Present();
    entrybox_show_screen(0);
  }

  // Puts on the canvas what changed since it was last shown.
  void Present() {
    if (!changed_) return;
    const ScreenView video = VideoScreen();
    const FrameBox box = TakeChanges(video, shown_, everything_);
    changed_ = everything_ = false;
    if (box.width == 0 || box.height == 0) return;
    ScaleFrame(video, box, FramePlacement{}, colours_, pixels_.data(), kVideoMaxWidth,
               kVideoMaxHeight, kVideoMaxWidth);
    entrybox_present(pixels_.data(), box.x, box.y, box.width, box.height);
  }

 private:
  std::array<uint32_t, 16> colours_{};
  std::vector<uint8_t> shown_;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(kVideoMaxWidth * kVideoMaxHeight);
  bool changed_ = false;
  bool everything_ = true;
};

// The speaker through Web Audio: the kit's wave, rendered on the program's thread ahead of the
// audio clock and handed to the page in pieces, each starting where the last one ended. Tone
// changes are placed by the kit's speaker clock a lead after they are made, and the wave is
// rendered only up to half the lead past the last time the program began to wait: a change
// that follows the one before closely (placed that far apart on the program's clock) finds its
// place still unrendered however late the page woke the program. While the wave is silent
// nothing is rendered, and the next change starts from the audio clock's "now" again.
class PageSpeaker {
 public:
  static constexpr double kLeadSeconds = 0.030;

  // The page's audio output runs at SampleRate from now on.
  void Start(int sampleRate) {
    rate_ = sampleRate;
    wave_.emplace(sampleRate, kSpeakerAmplitude);
    timing_.emplace(sampleRate, kLeadSeconds * sampleRate);
  }

  // True while the wave still has something to play: the host then comes back to Pump soon.
  bool Busy() const { return wave_ && !wave_->Idle(); }

  // Places Changes, the ones made since the last Pump (empties it; before the audio started
  // they are dropped), and renders what sounds up to half a lead past host time Now;
  // Everything: all there is, and no further than the last change can sound (a lead past Now,
  // a beep's length after that, a lead more for the wave to fall silent): a tone the program
  // left on when it ended plays that long, not forever.
  void Pump(uint64_t now, std::vector<SpeakerClock::Change>& changes, bool everything = false) {
    constexpr size_t kMostSamples = 1 << 14;
    if (wave_) {
      for (const SpeakerClock::Change& change : changes) {
        if (wave_->Idle()) Restart(now);
        timing_->Place(change, HostTimeOfNext(), *wave_);
      }
    }
    changes.clear();
    const double last =
        PositionAt(now) + (2 * kLeadSeconds + SpeakerClock::kBeepMicros / 1e6) * rate_;
    while (Busy()) {
      const double until = PositionAt(now) + kLeadSeconds / 2 * rate_;
      const uint64_t first = wave_->Position();
      size_t count = kMostSamples;
      if (!everything) {
        if (until <= static_cast<double>(first)) return;
        count = std::min(count, static_cast<size_t>(until - static_cast<double>(first)) + 1);
      } else if (last <= static_cast<double>(first)) {
        return;
      }
      samples_.resize(count);
      wave_->Render(samples_.data(), count);
      floats_.resize(count);
      std::transform(samples_.begin(), samples_.end(), floats_.begin(),
                     [](int16_t s) { return static_cast<float>(s) / 32768.0f; });
      entrybox_audio_play(floats_.data(), static_cast<int>(count),
                          anchorAudio_ + static_cast<double>(first - anchorPosition_) / rate_);
    }
  }

 private:
  // The next sample to render starts a lead from now on the audio clock.
  void Restart(uint64_t now) {
    anchorPosition_ = wave_->Position();
    anchorAudio_ = entrybox_audio_time();
    anchorHost_ = now;
  }
  double PositionAt(uint64_t host) const {
    return static_cast<double>(anchorPosition_) +
           static_cast<double>(static_cast<int64_t>(host - anchorHost_)) * rate_ / 1e6;
  }
  uint64_t HostTimeOfNext() const {
    return anchorHost_ +
           static_cast<uint64_t>(static_cast<double>(wave_->Position() - anchorPosition_) * 1e6 /
                                 rate_);
  }

  double rate_ = 0;
  std::optional<SpeakerWave> wave_;
  std::optional<SpeakerClock> timing_;
  uint64_t anchorPosition_ = 0;  // a sample position and the audio and host times it sounds at
  double anchorAudio_ = 0;
  uint64_t anchorHost_ = 0;
  std::vector<int16_t> samples_;
  std::vector<float> floats_;
};

// While the speaker sounds, waits last at most this long so that it is fed in time.
constexpr uint64_t kSpeakerWakeMicros = 5000;

// The program on the real clock with the page's keys, or a replay's.
class PageHost : public Host, public RealTimeReplay::Waiter {
 public:
  // Room for the changes of many waits, so that noting one never allocates.
  PageHost() { pending_.reserve(256); }

  // The keys come from Steps, played in real time, instead of the page's.
  void Replay(std::vector<ScriptStep> steps) {
    replaySteps_ = std::move(steps);
    replayList_.emplace(replaySteps_);
    replay_.emplace(*replayList_, [this](const ScriptStep& step) {
      screen_.Present();
      entrybox_snap(step.path.c_str());
      return true;
    });
    replayTime_.emplace(*replay_, program_, *this);
  }
  // The replay's script ran out while the program still ran.
  bool ReplayRanOut() const { return replay_ && replay_->RanOut(); }

  uint64_t Now() override { return static_cast<uint64_t>((entrybox_now() - start_) * 1000.0); }

  void Sleep(uint64_t micros) override {
    KeepPace();
    program_.SleepStarts(Now(), micros);
    // When it ends: its length from now, or a replay's schedule.
    const uint64_t wake = program_.HostTimeOf(program_.Now() + micros);
    if (replayTime_) replayTime_->Sleep(micros);
    PassUntil(wake);
    program_.SleepEnds();
  }

  void WaitForKey() override {
    KeepPace();
    program_.WaitStarts(Now());
    if (replayTime_) {
      replayTime_->WaitForKey();
      return;
    }
    const uint64_t seen = delivered_;
    // The buffer is empty: the next key still to be typed goes in at once.
    Feed();
    while (delivered_ == seen) {
      screen_.Present();
      TellText();
      HandOverTones(Now());
      if (speaker_.Busy()) {
        entrybox_sleep(static_cast<double>(kSpeakerWakeMicros) / 1000.0);
      } else {
        entrybox_wait_for_key();
      }
    }
    program_.WaitEnds(Now());
  }

  bool OpenScreen(int, int, const std::array<DacColour, 16>& palette) override {
    screen_.Open(palette);
    return true;
  }
  void ScreenChanged() override { screen_.Changed(); }
  void CloseScreen() override {
    screen_.Close();
    TellText();
  }

  // A tone change is only noted while the program runs; the page hears of it when the program
  // waits, so that the program's clock holds no more than the program's own work.
  void Speaker(unsigned hz) override { Change(hz, SpeakerWave::Voice::kProgram); }
  void Beep() override { Change(SpeakerClock::kBeepHz, SpeakerWave::Voice::kBeep); }

  // A replay's steps before the first wait, as the runner gives them.
  void ProgramStarting() override {
    if (replay_) replay_->Start();
  }

  void ProgramEnding(int) override {
    screen_.Present();
    TellText();
    HandOverTones(Now(), true);
    ended_ = true;
    typing_.Clear();
  }

  // A key went down: true when the program took it. The page's key events come while the
  // program waits. Shift+Insert is left to the browser, whose paste then comes as text. A replay
  // plays its own keys; the page's give only the host's shortcuts.
  bool KeyDown(std::string_view code, std::string_view key, uint16_t mods, bool repeat) {
    if (ended_) return false;
    std::vector<KeyAction> actions = keyboard_.KeyDown(keys_.Event(code, key, mods, true), repeat);
    const std::vector<KeyAction> text = keyboard_.TextInput(key);
    actions.insert(actions.end(), text.begin(), text.end());
    std::erase_if(actions, [](const KeyAction& a) { return a.kind == KeyAction::Kind::kPaste; });
    bool took = false;
    for (const KeyAction& action : actions) {
      const bool forThePc =
          action.kind == KeyAction::Kind::kKey || action.kind == KeyAction::Kind::kBreak;
      if (replay_ && forThePc) continue;
      took = true;
      if (!DeliverKey(action) && action.kind == KeyAction::Kind::kToggleFullscreen) {
        entrybox_toggle_fullscreen();
      }
    }
    if (took) {
      program_.KeyAt(Now());
      ++delivered_;
    }
    return took;
  }
  void KeyUp(std::string_view code, uint16_t mods) {
    keyboard_.KeyUp(keys_.Event(code, {}, mods, false));
  }
  void FocusLost() {
    keys_.FocusLost();
    keyboard_.FocusLost();
  }
  void AudioStarted(int sampleRate) { speaker_.Start(sampleRate); }

  // Text no key typed (a soft keyboard's, an input method's once composed) is typed into the
  // program at its pace (not in a replay, which plays its own keys).
  void Type(std::string_view utf8) {
    if (ended_ || replay_) return;
    typing_.Add(KeysForText(utf8).keys);
    Feed();
  }
  // A paste of UTF-8 Text, of which More characters were left out already, is typed the same
  // way; what it could not type, in one line (empty when it typed everything).
  std::string Paste(std::string_view utf8, size_t more) {
    if (ended_ || replay_) return {};
    TextKeys typed = KeysForText(utf8);
    typed.beyond += more;
    typing_.Add(typed.keys);
    Feed();
    return PasteNote(typed);
  }
  // An on-screen key, by the name a script gives it, after the text still to be typed;
  // Ctrl-Break at once, as the PC's break comes before the keys in the buffer.
  void Press(std::string_view name) {
    const std::optional<std::vector<KeyAction>> actions = KeyActionsForName(name);
    if (!actions || ended_ || replay_) return;
    for (const KeyAction& action : *actions) {
      if (action.kind == KeyAction::Kind::kBreak) {
        typing_.Clear();
        DeliverKey(action);
        ++delivered_;
      } else if (action.kind == KeyAction::Kind::kKey) {
        typing_.Add({action});
      }
    }
    Feed();
  }

  // What the screen says, as the kernel tells it.
  ScreenText& Text() { return text_; }

  // The browser compiles a WebAssembly function when it is first called, on the page's
  // thread, and the program's clock counts that time: the speaker's path is taken once before
  // the program starts, so that the first click lasts no longer than the others.
  void WarmUp() {
    Change(0, SpeakerWave::Voice::kProgram);
    pending_.clear();
  }

 private:
  // A replay keeps to its schedule from the program's first wait on, once its first frame is
  // out.
  void KeepPace() {
    if (paced_ || !replay_) return;
    paced_ = true;
    screen_.Present();
    program_.KeepPace(Now());
  }

  // Lets the page's time pass up to Until, typing what is to be typed, presenting what the
  // program drew, telling what the screen says and feeding the speaker meanwhile; the page's
  // events are handled while the program is suspended.
  void PassUntil(uint64_t until) override {
    for (;;) {
      Feed();
      screen_.Present();
      TellText();
      const uint64_t now = Now();
      if (now >= until) return;
      // Not when the time is up: a wake-up that came late renders no further ahead.
      HandOverTones(now);
      uint64_t wait = until - now;
      if (speaker_.Busy()) wait = std::min(wait, kSpeakerWakeMicros);
      entrybox_sleep(static_cast<double>(wait) / 1000.0);
    }
  }

  void Change(unsigned hz, SpeakerWave::Voice voice) {
    const uint64_t now = Now();
    pending_.push_back({program_.DueAt(now), program_.At(now), hz, voice});
  }
  // Hands the program the typed keys it has room for.
  void Feed() {
    typing_.Feed([this](const KeyAction& action) {
      DeliverKey(action);
      ++delivered_;
    });
  }

  // Tells the page what the screen says, when that changed since it was last told.
  void TellText() {
    if (text_.Revision() == told_) return;
    told_ = text_.Revision();
    entrybox_screen_text(text_.Text().c_str());
  }

  // The page hears of the changes noted since the program last waited (on the program's clock,
  // Hz -1 for the beep), and the speaker plays them: Pump at host time Now.
  void HandOverTones(uint64_t now, bool everything = false) {
    for (const SpeakerClock::Change& change : pending_) {
      entrybox_tone_log(
          static_cast<double>(change.programMicros),
          change.voice == SpeakerWave::Voice::kBeep ? -1 : static_cast<int>(change.hz));
    }
    speaker_.Pump(now, pending_, everything);
  }

  double start_ = entrybox_now();
  ProgramClock program_;                       // the tone changes are stamped with it too
  uint64_t delivered_ = 0;                     // key events that gave the program something
  std::vector<SpeakerClock::Change> pending_;  // noted since the program last waited
  bool ended_ = false;
  PageScreen screen_;
  PageSpeaker speaker_;
  BrowserKeys keys_;
  PcKeyboard keyboard_;
  PacedTyping typing_;                   // typed text and on-screen keys still to go
  ScreenText text_;                      // what the screen says
  uint64_t told_ = 0;                    // the revision of it the page was last told
  std::vector<ScriptStep> replaySteps_;  // a replay's script, when the page plays one
  std::optional<StepList> replayList_;
  std::optional<ScriptPlayer> replay_;
  std::optional<RealTimeReplay> replayTime_;  // its steps at their moments of the page's clock
  bool paced_ = false;                        // a replay keeps to its schedule
};

// The exact test mode: the scripted host's virtual clock and script, its screen on the canvas,
// each snap the canvas as it is then.
class TestModeHost : public Host {
 public:
  explicit TestModeHost(const std::vector<ScriptStep>& steps)
      : onSnap_([this](const ScriptStep& step, const PalettePng&) {
          screen_.Present();
          entrybox_snap(step.path.c_str());
          return true;
        }),
        script_(steps, onSnap_, result_) {}

  uint64_t Now() override { return script_.Now(); }
  void Sleep(uint64_t micros) override { script_.Sleep(micros); }
  void WaitForKey() override { script_.WaitForKey(); }
  bool OpenScreen(int width, int height, const std::array<DacColour, 16>& palette) override {
    screen_.Open(palette);
    return script_.OpenScreen(width, height, palette);
  }
  void ScreenChanged() override { screen_.Changed(); }
  void CloseScreen() override {
    screen_.Close();
    script_.CloseScreen();
  }
  void Speaker(unsigned hz) override {
    entrybox_tone_log(static_cast<double>(Now()), static_cast<int>(hz));
    script_.Speaker(hz);
  }
  void Beep() override {
    entrybox_tone_log(static_cast<double>(Now()), -1);
    script_.Beep();
  }
  void ProgramStarting() override { script_.ProgramStarting(); }
  void ProgramEnding(int code) override {
    screen_.Present();
    script_.ProgramEnding(code);
  }

  const PlayResult& Result() const { return result_; }

 private:
  PlayResult result_;
  SnapHandler onSnap_;
  PageScreen screen_;
  ScriptedHost script_;
};

PageHost* pageHost = nullptr;
PageDisk disk;  // the program's disk: the page's data files

// Runs Program on the test mode's Script; what entrybox-play would exit with.
int RunTestMode(const std::string& script, const std::function<void()>& program) {
  const ParsedScript parsed =
      ParseScript(std::span(reinterpret_cast<const uint8_t*>(script.data()), script.size()));
  if (parsed.error) {
    std::printf("entrybox: test script line %d: %s\n", parsed.error->line,
                parsed.error->message.c_str());
    return 2;
  }
  TestModeHost host(parsed.steps);
  InstallHost(&host);
  const int code = RunProgram(program);
  std::fflush(stdout);
  InstallHost(nullptr);
  entrybox_test_trace(FormatTrace(host.Result().trace).c_str());
  return code;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int entrybox_key_down(const char* code, const char* key, int mods,
                                           int repeat) {
  return pageHost && pageHost->KeyDown(code, key, static_cast<uint16_t>(mods), repeat != 0);
}

EMSCRIPTEN_KEEPALIVE void entrybox_key_up(const char* code, int mods) {
  if (pageHost) pageHost->KeyUp(code, static_cast<uint16_t>(mods));
}

EMSCRIPTEN_KEEPALIVE void entrybox_focus_lost() {
  if (pageHost) pageHost->FocusLost();
}

EMSCRIPTEN_KEEPALIVE void entrybox_type_text(const char* utf8) {
  if (pageHost) pageHost->Type(utf8);
}

// What the page's status line says about the paste (empty when it typed everything).
EMSCRIPTEN_KEEPALIVE const char* entrybox_paste(const char* utf8, int more) {
  static std::string note;
  note = pageHost ? pageHost->Paste(utf8, static_cast<size_t>(std::max(more, 0))) : "";
  return note.c_str();
}

// The most characters of one paste that are typed.
EMSCRIPTEN_KEEPALIVE int entrybox_paste_most() {
  return static_cast<int>(kMostPastedCharacters);
}

EMSCRIPTEN_KEEPALIVE void entrybox_press(const char* name) {
  if (pageHost) pageHost->Press(name);
}

EMSCRIPTEN_KEEPALIVE void entrybox_audio_started(int sampleRate) {
  if (pageHost) pageHost->AudioStarted(sampleRate);
}

// The C library's file calls on the program's disk, from page.js.
EMSCRIPTEN_KEEPALIVE int entrybox_disk_open(const char* path, int flags) {
  return disk.Open(path, flags);
}

EMSCRIPTEN_KEEPALIVE int entrybox_disk_stat(int fd, struct stat* info) {
  return disk.Stat(fd, *info);
}

EMSCRIPTEN_KEEPALIVE int entrybox_disk_read(int fd, const iovec* buffers, int count) {
  return static_cast<int>(disk.Read(fd, std::span(buffers, static_cast<size_t>(count))));
}

EMSCRIPTEN_KEEPALIVE int entrybox_disk_close(int fd) {
  return disk.Close(fd);
}

// The test mode leaves the file Name out.
EMSCRIPTEN_KEEPALIVE void entrybox_disk_remove(const char* name) {
  disk.Remove(name);
}

// The canvas's scale for a page of Width x Height device pixels.
EMSCRIPTEN_KEEPALIVE int entrybox_scale(int width, int height) {
  return PlaceFrame(width, height, kVideoMaxWidth, kVideoMaxHeight).scale;
}
}

int HostMain(int, char**, const std::function<void()>& program) {
  for (size_t i = 0; i < kPageFileCount; ++i) {
    disk.Add(kPageFiles[i].name, std::span(kPageFiles[i].bytes, kPageFiles[i].size));
  }
  entrybox_page_start();
  int code = 0;
  if (const int length = entrybox_test_script_length(); length >= 0) {
    std::string script(static_cast<size_t>(length), '\0');
    entrybox_test_script_bytes(script.data());
    code = RunTestMode(script, program);
  } else {
    // The host outlives main: the page's key events may still come after the program ended.
    static PageHost host;
    pageHost = &host;
    if (const int length = entrybox_replay_script_length(); length >= 0) {
      std::string script(static_cast<size_t>(length), '\0');
      entrybox_replay_script_bytes(script.data());
      const ParsedScript parsed =
          ParseScript(std::span(reinterpret_cast<const uint8_t*>(script.data()), script.size()));
      if (parsed.error) {
        std::printf("entrybox: replay script line %d: %s\n", parsed.error->line,
                    parsed.error->message.c_str());
        std::fflush(stdout);
        entrybox_ended(ScriptPlayer::kFailed);
        return ScriptPlayer::kFailed;
      }
      host.Replay(parsed.steps);
    }
    host.WarmUp();
    InstallHost(&host);
    WatchScreenText(&host.Text());
    code = RunProgram(program);
    if (host.ReplayRanOut()) std::printf("entrybox: %s\n", ScriptPlayer::kRanOutLine);
    std::fflush(stdout);
    WatchScreenText(nullptr);
    InstallHost(nullptr);
  }
  entrybox_ended(code);
  return code;
}
