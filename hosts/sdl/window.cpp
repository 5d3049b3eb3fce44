// The window host and the entry point of `entrybox`: the program in a desktop window, with the
// real keyboard, speaker and clock. The program's own thread does everything but the audio:
// it pumps the window's events and presents frames whenever the program waits, and sleeps
// (in the event wait) the rest of the time. The terminal it was started from is the text
// screen: what the program writes in text mode goes to standard output. It can record the
// session's keys as a script, replay a script instead of the keyboard, and take screenshots.
// Shift+Insert and the middle button paste: the clipboard's text, or the primary selection's,
// is typed into the program at the pace it reads keys.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/keyboard/pacedtyping.h"
#include "hosts/kit/keyboard/pckeyboard.h"
#include "hosts/kit/keyboard/textkeys.h"
#include "hosts/kit/options/datafolder.h"
#include "hosts/kit/options/options.h"
#include "hosts/kit/output/standardoutput.h"
#include "hosts/kit/screen/png.h"
#include "hosts/kit/screen/screenimage.h"
#include "hosts/kit/script/realtimereplay.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptplayer.h"
#include "hosts/kit/script/snapfile.h"
#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/process.h"
#include "hosts/kit/system/stops.h"
#include "hosts/kit/system/streams.h"
#include "hosts/kit/time/hostclock.h"
#include "hosts/kit/time/programclock.h"
#include "hosts/sdl/printscreen.h"
#include "hosts/sdl/recorder.h"
#include "hosts/sdl/sdlaudio.h"
#include "hosts/sdl/sdlkeys.h"
#include "hosts/sdl/sdlscreen.h"
#include "hosts/sdl/textcopy.h"
#include "hosts/sdl/x11errors.h"
#include "platform/port.h"

namespace {

// What a closed window, SIGINT or SIGTERM ends the program with: the code a break gives.
constexpr int kStoppedFromOutside = 255;

// What the window does besides running the program: record its keys, or play a script instead
// of them, and where Print Screen writes.
struct Session {
  SessionRecorder* recorder = nullptr;  // the keys are recorded here, when set
  ScriptPlayer* replay = nullptr;       // the keys come from here instead of the keyboard
  ScreenshotFolder shots;               // where Print Screen writes
};

class WindowHost : public Host, public RealTimeReplay::Waiter {
 public:
  WindowHost(const WindowStart& start, Session& session)
      : session_(session), screen_(start), speaker_(clock_) {
    if (session.replay) {
      replay_.emplace(*session.replay, program_, *this);
    }
  }

  uint64_t Now() override { return clock_.Micros(); }

  void Sleep(uint64_t micros) override {
    KeepPace();
    program_.SleepStarts(Now(), micros);
    // When it ends: its length from now, or a replay's schedule.
    const uint64_t wake = program_.HostTimeOf(program_.Now() + micros);
    speaker_.Sleeping(wake);
    speaker_.Rest();
    // What the program drew goes out before the events are handled, which ask the display a
    // few questions first (the keyboard's state on focus, the pointer).
    screen_.Present();
    // A replay's steps due in the sleep, at its end too, before it returns.
    if (replay_) replay_->Sleep(micros);
    PassUntil(wake);
    program_.SleepEnds();
  }

  void WaitForKey() override {
    speaker_.Send();
    speaker_.Rest();
    KeepPace();
    const uint64_t start = Now();
    program_.WaitStarts(start);
    if (replay_) {
      // The script's next steps come at their time, in real time (the runner's clock jumps
      // there).
      replay_->WaitForKey();
      return;
    }
    // The program waits with the buffer empty: a paste's next key goes in at once.
    const bool any = PumpEvents();
    if (!FeedTyping() && !any) {
      screen_.Present();
      AfterFirstFrame();
      SDL_Event event;
      if (SDL_WaitEvent(&event)) Handle(event);
      PumpEvents();
      FeedTyping();
    }
    program_.WaitEnds(Now());
  }

  // A replay's keys may sound from the program's first moment (a burst that fills the buffer
  // beeps at once), so its speaker is opened first, to be running by then. The replay keeps to
  // its schedule from the program's first wait (its start takes no program time), and its steps
  // before that come as the runner gives them.
  void ProgramStarting() override {
    if (!session_.replay) return;
    OpenSpeaker();
    session_.replay->Start();
  }

  bool OpenScreen(int width, int height, const std::array<DacColour, 16>& palette) override {
    speaker_.Settle();
    if (!screen_.Open("entrybox", width, height, palette)) return false;
    watched_ = false;
    return true;
  }
  void ScreenChanged() override {
    speaker_.Send();
    screen_.Changed();
  }
  void CloseScreen() override {
    speaker_.Send();
    speaker_.Settle();
    KeepFinalScreen();
    screen_.Close();
  }

  void Speaker(unsigned hz) override {
    const uint64_t now = Now();
    speaker_.Tone(program_.DueAt(now), program_.At(now), hz);
  }
  void Beep() override {
    const uint64_t now = Now();
    speaker_.Beep(program_.DueAt(now), program_.At(now));
  }

  void ProgramEnding(int code) override {
    KeepFinalScreen();
    screen_.Present();
    speaker_.Drain();
    ended_ = true;
    endedAt_ = program_.Now();
    endCode_ = code;
  }

  // How the session ended, for the recording: its program time and what happened.
  uint64_t EndMicros() const { return endedAt_; }
  // The program time of a session that ends from outside now.
  uint64_t StopMicros() { return program_.KeyAt(Now()); }
  std::string HowItEnded() const {
    if (ended_) return "the program ended with exit code " + std::to_string(endCode_);
    return "the window was closed or the program stopped (exit code " +
           std::to_string(kStoppedFromOutside) + ")";
  }

  // The graphics screen as it stood when the program ended or left graphics, or when it was
  // stopped from outside.
  const PalettePng& FinalScreen() {
    KeepFinalScreen();
    return finalScreen_;
  }

  // Releases the window and the audio device.
  void Shutdown() {
    speaker_.Close();
    screen_.Close();
  }

 private:
  void KeepFinalScreen() {
    if (!finalKept_) finalScreen_ = TakeScreenShot();
    finalKept_ = true;
  }

  // What waits until a window's first frame is on the screen, so that it never delays it: the
  // watch for the window's destruction from outside (a round trip to the display), and once
  // for the whole run the speaker (looking for an audio device takes milliseconds, and more
  // when there is none). Keys reach the program only after that, and with them the first
  // tone. A run without a display needs neither.
  void AfterFirstFrame() {
    if (!screen_.IsOpen()) return;
    if (!watched_) {
      watched_ = true;
      WatchX11Window(screen_.Window());
    }
    OpenSpeaker();
  }

  // Opens the speaker, once for the whole run.
  void OpenSpeaker() {
    if (speakerTried_) return;
    speakerTried_ = true;
    speaker_.Open();
  }

  // Handles every event waiting; true when any arrived. A window that has gone from under
  // the program (an X error on it) ends it as a closed one does.
  bool PumpEvents() {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      Handle(event);
      any = true;
    }
    if (std::string why; X11WindowLost(why)) {
      std::fprintf(stderr, "entrybox: the window has gone (%s); stopping\n", why.c_str());
      Stop();
    }
    return any;
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Stop();
      case SDL_SYSWMEVENT:
        if (X11WindowDestroyed(event, screen_.Window())) {
          std::fprintf(stderr,
                       "entrybox: the window has gone (destroyed from outside); stopping\n");
          Stop();
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Stop();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keyboard_.FocusLost();
        screen_.WindowEvent(event.window);
        break;
      case SDL_KEYDOWN:
        Act(keyboard_.KeyDown(FromSdl(event.key.keysym), event.key.repeat != 0));
        break;
      case SDL_KEYUP:
        keyboard_.KeyUp(FromSdl(event.key.keysym));
        break;
      case SDL_TEXTINPUT:
        Act(keyboard_.TextInput(event.text.text));
        break;
      case SDL_MOUSEBUTTONDOWN:
        // The X desktop's middle-button paste: the primary selection's text.
        if (event.button.button == SDL_BUTTON_MIDDLE) Paste(SDL_GetPrimarySelectionText());
        break;
      default:
        break;
    }
  }

  // Ends the program from outside, at the moment on its timeline that the session ends.
  [[noreturn]] void Stop() {
    endedAt_ = StopMicros();
    throw HostStop{kStoppedFromOutside};
  }

  // Puts a key or a break into the PC, and into the recording.
  void Deliver(const KeyAction& action) {
    DeliverKey(action);
    if (session_.recorder) session_.recorder->Key(action, program_.KeyAt(Now()));
  }

  // Types Text (UTF-8, from SDL, which the call frees) into the program at its pace; what
  // could not be typed is said in one line on standard error.
  void Paste(char* text) {
    // A replay plays its own keys; the keyboard gives only the host's.
    if (text && !session_.replay) {
      const TextKeys typed = KeysForText(text);
      if (const std::string note = PasteNote(typed); !note.empty()) {
        std::fprintf(stderr, "entrybox: %s\n", note.c_str());
      }
      typing_.Add(typed.keys);
      FeedTyping();
    }
    SDL_free(text);
  }

  // Hands the program the pasted keys it has room for; true when it handed any.
  bool FeedTyping() {
    return typing_.Feed([this](const KeyAction& action) { Deliver(action); });
  }

  void Act(const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions) {
      switch (action.kind) {
        case KeyAction::Kind::kKey:
        case KeyAction::Kind::kBreak:
          if (!session_.replay) Deliver(action);
          break;
        case KeyAction::Kind::kPaste:
          Paste(SDL_GetClipboardText());
          break;
        case KeyAction::Kind::kToggleFullscreen:
          screen_.ToggleFullscreen();
          break;
        case KeyAction::Kind::kPrintScreen: {
          // The recording's snap names the shot inside the shots folder, where a replay with
          // the same --shots writes it again.
          const std::string name = session_.shots.Take();
          if (!name.empty() && session_.recorder) {
            session_.recorder->Screenshot(name, program_.KeyAt(Now()));
          }
          break;
        }
      }
    }
  }

  // A replay keeps to its schedule from the program's first wait on, once its first frame is
  // out (which takes milliseconds, and would make the steps at its first moment late).
  void KeepPace() {
    if (paced_ || !replay_) return;
    paced_ = true;
    screen_.Present();
    AfterFirstFrame();
    program_.KeepPace(Now());
  }

  // Lets real time pass up to host time Until, handling the events and presenting what the
  // program drew; the events are handled at least once, however late it is already.
  void PassUntil(uint64_t until) override {
    for (;;) {
      PumpEvents();
      FeedTyping();
      screen_.Present();
      AfterFirstFrame();
      const uint64_t now = Now();
      if (now >= until) return;
      Idle(until - now);
    }
  }

  // Lets Left microseconds pass in the event wait, handling what comes. The wait counts in
  // whole milliseconds and ends at the first one past Left, so that the thread wakes once a
  // sleep (at most a millisecond late, which the program's clock does not count) rather than
  // once more to sleep out the rest.
  void Idle(uint64_t left) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>((left + 999) / 1000))) Handle(event);
  }

  HostClock clock_;
  ProgramClock program_;  // keys, tone changes and the replay's steps are on it
  Session& session_;
  bool ended_ = false;    // the program ended by itself
  uint64_t endedAt_ = 0;  // program time the session ended at
  int endCode_ = 0;       // the program's exit code, when it ended by itself
  SdlScreen screen_;
  SdlSpeaker speaker_;
  PcKeyboard keyboard_;
  PacedTyping typing_;  // pasted keys still to go
  bool speakerTried_ = false;
  PalettePng finalScreen_;  // what --final writes
  bool finalKept_ = false;
  bool paced_ = false;                    // a replay keeps to its schedule
  bool watched_ = false;                  // the window's destruction from outside is watched
  std::optional<RealTimeReplay> replay_;  // the script replayed, when one is
};

constexpr const char* kSummary =
    "Runs the entry box demonstration in a window. The program reads EGAVGA.BGI and LITT.CHR "
    "from its data folder (--dir); the terminal is the text screen.";

// The keys the window keeps for itself.
HelpSection HostKeysHelp() {
  HelpSection section;
  section.part = "KEYS";
  section.heading = "Keys the host takes (the program never sees them):";
  section.items = {
      {"Alt+Enter", "switch between the window and full screen"},
      {"Print Screen", "write the screen to the next free entrybox-NNNN.png",
       "It is a paletted PNG, the same picture as the runner's snap, written in the current "
       "directory or --shots DIR, and a line on standard error says where (entrybox: screenshot "
       "written to shots/entrybox-0001.png). On a PC the key never reaches the keyboard buffer "
       "either: the BIOS prints the screen."},
      {"Ctrl+Pause", "the PC's Ctrl+Break (also Ctrl+Scroll Lock)",
       "It ends the program at its next key poll with exit status 255, as on DOS."},
      {"Shift+Insert", "type the clipboard's text into the program (Ctrl+V is the program's key)",
       "The text is typed as a US keyboard types it: a line break is Enter, a tab Tab, é and the "
       "rest of code page 437 by their codes. The keys go in at the pace the program reads "
       "them, one whenever the type-ahead buffer is empty, so that a paste of any length "
       "arrives whole, without a beep, and keys typed meanwhile still find room. Characters "
       "the code page lacks are skipped and counted in one line on standard error (entrybox: 2 "
       "pasted characters are not in code page 437 and were skipped); at most " +
           std::to_string(kMostPastedCharacters) +
           " characters of one paste are typed. Ctrl+V is no paste: it is Ctrl-V, code 22, as on "
           "the PC. --record keeps a paste as the keys it typed; --replay ignores pastes as it "
           "ignores the keyboard."},
      {"middle button", "type the primary selection's text (what is selected)",
       "The text selected last is typed as Shift+Insert types the clipboard's."},
  };
  return section;
}

// The exit statuses, the program's own and the window's.
HelpSection ExitStatusHelp() {
  HelpSection section;
  section.part = "EXIT_STATUS";
  section.heading = "Exit status:";
  section.items = {
      {"0", "after Escape"},
      {"1", "graphics failed to start (\"BGI Error\" line, also without a display)",
       "No display, no driver file or one that is malformed: the program wrote \"BGI Error: "
       "Graphics not initialized (use InitGraph)\" on the text screen; without a display one "
       "line on standard error says so. Also when SDL cannot start at all."},
      {"203", "the heap was exhausted (\"Runtime error\" line)"},
      {"255",
       "Ctrl+Break, a closed window, SIGINT, SIGTERM or SIGHUP, or a lost X connection (the "
       "recording is closed whole each time)",
       "A stop from outside ends the program at once, also before the window opens (while a "
       "--replay - script is still read from a pipe); an X server that dies or drops the "
       "connection with one line saying so."},
      {"124", "a replayed script ended while the program still ran"},
      {"2",
       "a bad option or replay script, a recording or screenshot folder that cannot be "
       "written, a recording that could not be written whole, a replayed snap that cannot be "
       "written or may not be, or a --final screen that cannot be written",
       "One line on standard error names the option, the path or the script's line, and the "
       "reason; all but the last three before the window opens."},
  };
  return section;
}

// The largest scale --scale takes.
constexpr int kMaxScale = 16;

// The message box's title, for a run without a terminal that ended badly.
constexpr const char* kEndedTitle = "entrybox ended";

struct WindowOptions {
  std::string dataDir;
  WindowStart start;
  bool noTerminal = false;
  std::string recordPath;   // --record
  std::string replayPath;   // --replay
  std::string shotsFolder;  // --shots
  std::string finalPath;    // --final
};

// The window host's command line; the program itself takes nothing.
CommandLine WindowCommandLine(WindowOptions& options) {
  CommandLine line;
  line.program = "entrybox";
  line.summary = kSummary;
  line.options = {
      DataFolderOption(options.dataDir),
      {"--fullscreen", "", "start in full screen (Alt+Enter switches back)",
       Raise(options.start.fullscreen)},
      {"--scale", "N",
       "open the window at N times the screen (1 to " + std::to_string(kMaxScale) +
           "; default: the largest that fits the desktop); it still follows the window's size "
           "after",
       TakeNumber(options.start.scale, 1, kMaxScale,
                  "--scale needs a whole number from 1 to " + std::to_string(kMaxScale))},
      {"--no-terminal", "",
       "there is no terminal (the desktop menu starts it so): when the program fails, or a "
       "Print Screen did, its last lines are also shown in a message box",
       Raise(options.noTerminal),
       std::string("The box is titled \"") + kEndedTitle +
           "\". It shows the lines the text screen and standard error got when the program "
           "ended with an exit code other than 0, or when a Print Screen could not be written."},
      {"--record", "FILE",
       "write the keys of this session to FILE as a script, for entrybox-play or --replay (each "
       "key is in the file as soon as it is typed)",
       StoreName(options.recordPath),
       "Each key is written as it reached the BIOS buffer, stamped on the program's own "
       "timeline, and each Print Screen as a snap; RECORDING AND REPLAYING below tells more. A "
       "pipe as FILE is written through; one that nothing reads from is refused before the "
       "window opens."},
      {"--replay", "FILE",
       "play the script FILE (recorded or written by hand) in real time instead of the "
       "keyboard, which then gives only the host's keys; - reads it from standard input",
       StoreName(options.replayPath),
       "Its steps happen when the program's timeline reaches them, as on the runner, with the "
       "speaker; the keyboard gives only Alt+Enter and Print Screen, and the close button still "
       "closes. --record and --replay do not go together."},
      {"--shots", "DIR",
       "where Print Screen and a replayed script's snaps write (default: the current "
       "directory); a snap's path is relative to it and cannot leave it",
       StoreName(options.shotsFolder, "--shots needs a folder name"),
       "It must exist and be writable. A replayed snap's path is relative, without .., not "
       "through a link that leads out of the folder, and not onto the script or a data file; "
       "else the replay ends with the script's line and exit status 2. Each Print Screen is "
       "recorded as a snap of the shot's name in this folder, so that a replay with the same "
       "--shots, or the runner's, writes it there again."},
      {"--final", "FILE.png",
       "write the graphics screen as it stood when the program ended or left graphics, as "
       "entrybox-play --final does",
       StoreName(options.finalPath),
       "The picture is the one the program left, also when it was stopped: a paletted PNG as the "
       "runner writes, so that a replay here and on the runner can be compared picture for "
       "picture. One that cannot be written is named with the reason, and the exit status is "
       "2."},
  };
  line.sections = {HostKeysHelp(), ExitStatusHelp()};
  line.done = [&options]() -> std::optional<std::string> {
    if (!options.recordPath.empty() && !options.replayPath.empty()) {
      return "--record and --replay cannot go together (a replay takes no keys to record)";
    }
    return std::nullopt;
  };
  return line;
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "entrybox: %s\n", message.c_str());
  return kBadCommandLine;
}

// Runs the program in the window; its exit code. Troubled is set when something failed that
// the exit code does not tell (a Print Screen that could not be written); Copy, when given,
// holds the text kept aside for the message box.
int RunInWindow(const WindowOptions& options, const std::function<void()>& program, TextCopy* copy,
                bool& troubled) {
  // A stop before SDL's events system runs (while a replay script is read from a pipe) ends
  // the process at once with the code any stop gives.
  StopAtOnceOnSignals(kStoppedFromOutside);
  // Everything the options name is checked before the window opens.
  Session session;
  session.shots = ScreenshotFolder(options.shotsFolder);
  std::string reason;
  if (!options.shotsFolder.empty() && !session.shots.CheckWritable(reason)) {
    return Refuse("cannot write screenshots into '" + options.shotsFolder + "': " + reason);
  }
  // A replayed script's snaps go where Print Screen's shots go, and never over the script or
  // the data files.
  SnapFolder snaps("entrybox", options.replayPath, options.shotsFolder);
  if (options.replayPath != "-") snaps.Keep(options.replayPath, "the script being played");
  std::vector<ScriptStep> replaySteps;
  std::unique_ptr<StepList> replayList;
  std::unique_ptr<ScriptPlayer> replay;
  if (!options.replayPath.empty()) {
    // Read through before the window opens, so that the script's faults come first.
    const ScriptFile file = OpenScriptFile(options.replayPath);
    if (!file.fault.empty()) return Refuse(ScriptFaultLine(options.replayPath, {0, file.fault}));
    ScriptReader reader(file.fd);
    while (std::optional<ScriptStep> step = reader.Next()) replaySteps.push_back(std::move(*step));
    if (file.fd != STDIN_FILENO) close(file.fd);
    if (reader.Fault()) return Refuse(ScriptFaultLine(options.replayPath, *reader.Fault()));
    replayList = std::make_unique<StepList>(replaySteps);
    replay = std::make_unique<ScriptPlayer>(*replayList, [&snaps](const ScriptStep& step) {
      return snaps.Write(step, TakeScreenShot());
    });
    session.replay = replay.get();
  }
  SessionRecorder recorder;
  if (!options.recordPath.empty()) {
    if (!recorder.Open(options.recordPath, ProgramVersion(), reason)) {
      return Refuse("cannot write the recording '" + options.recordPath + "': " + reason);
    }
    session.recorder = &recorder;
  }

  const DataFolder data = EnterDataFolder("entrybox", options.dataDir);
  for (const char* file : kDataFiles) {
    snaps.Keep(PathText(data.folder / file), std::string("the data file ") + file);
  }
  // A connection to the X server that dies ends the process at once: the recording is closed
  // whole first, at the moment the session ended, and the text kept aside is handed back.
  WindowHost* running = nullptr;
  WatchX11Errors(kStoppedFromOutside, [&] {
    recorder.Close(running ? running->StopMicros() : 0,
                   "the connection to the X server was lost (exit code " +
                       std::to_string(kStoppedFromOutside) + ")");
    if (copy) copy->Finish();
  });
  // The events system turns SIGINT and SIGTERM into a quit event; a hang-up takes the same way,
  // and so do the stops of Windows's console.
  const auto quit = [] {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  };
  if (!HandStopSignalsTo([] { return SDL_Init(SDL_INIT_EVENTS) == 0; }, quit)) {
    std::fprintf(stderr, "entrybox: cannot start SDL (%s)\n", SDL_GetError());
    WatchX11Errors(kStoppedFromOutside, nullptr);
    return 1;
  }
  int code = 0;
  {
    WindowHost host(options.start, session);
    running = &host;
    InstallHost(&host);
    code = RunProgram(program);
    if (replay && replay->RanOut()) {
      std::fprintf(stderr, "entrybox: %s\n", ScriptPlayer::kRanOutLine);
    }
    // What the program wrote in text mode must have reached standard output.
    if (const auto fault = StandardOutputFault()) code = Refuse(*fault);
    if (!options.finalPath.empty() &&
        !WritePalettePng(options.finalPath, host.FinalScreen(), &reason)) {
      code = Refuse("cannot write '" + options.finalPath + "': " + reason);
    }
    recorder.Close(host.EndMicros(), host.HowItEnded());
    // A recording cut short by a write that failed (a full disk) is a failure of the session,
    // which its line on standard error already named.
    if (recorder.Failed()) code = kBadCommandLine;
    troubled = session.shots.Failed();
    host.Shutdown();
    InstallHost(nullptr);
    running = nullptr;
  }
  SDL_Quit();
  WatchX11Errors(kStoppedFromOutside, nullptr);
  return code;
}

}  // namespace

int HostMain(int argc, char** argv, const std::function<void()>& program) {
  TakeUtf8Arguments(argc, argv);
  // Started from the desktop on Windows, the program has no text screen at all: it runs as
  // with --no-terminal.
  const bool textScreen = ReachTextScreen();
  StandardStreamsAsBytes();
  WindowOptions options;
  if (const auto exit =
          ReadCommandLine(WindowCommandLine(options), argc, argv, std::cout, std::cerr)) {
    return *exit;
  }
  if (!textScreen) options.noTerminal = true;
  bool troubled = false;
  if (!options.noTerminal) return RunInWindow(options, program, nullptr, troubled);
  // Without a terminal, a failure's lines would be lost: they are shown in a box as well.
  TextCopy copy;
  const int code = RunInWindow(options, program, &copy, troubled);
  copy.Finish();
  const std::string message = LastLinesMessage(code, troubled, copy.Out(), copy.Err());
  if (!message.empty()) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kEndedTitle, message.c_str(), nullptr)) {
      std::fprintf(stderr, "entrybox: cannot show the message box (%s)\n", SDL_GetError());
    }
  }
  return code;
}
