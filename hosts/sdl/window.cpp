// The window host and the entry point of `entrybox`: the program in a desktop window, with the
// real keyboard, speaker and clock. The program's own thread does everything but the audio:
// it pumps the window's events and presents frames whenever the program waits, and sleeps
// (in the event wait) the rest of the time. The terminal it was started from is the text
// screen: what the program writes in text mode goes to standard output.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hosts/kit/datafolder.h"
#include "hosts/kit/hostclock.h"
#include "hosts/kit/hostmain.h"
#include "hosts/kit/options.h"
#include "hosts/kit/pckeyboard.h"
#include "hosts/sdl/sdlaudio.h"
#include "hosts/sdl/sdlkeys.h"
#include "hosts/sdl/sdlscreen.h"
#include "hosts/sdl/textcopy.h"
#include "hosts/sdl/x11errors.h"
#include "platform/port.h"

namespace {

// What a closed window, SIGINT or SIGTERM ends the program with: the code a break gives.
constexpr int kStoppedFromOutside = 255;

// Below this much of a sleep left, the host sleeps it out instead of waiting for events (whose
// timeout counts in whole milliseconds).
constexpr uint64_t kFineSleepMicros = 2000;

class WindowHost : public Host {
 public:
  explicit WindowHost(const WindowStart& start) : screen_(start), speaker_(clock_) {}

  uint64_t Now() override { return clock_.Micros(); }

  void Sleep(uint64_t micros) override {
    const uint64_t programEnd = ProgramMicros() + micros;
    const uint64_t end = Now() + micros;
    speaker_.Sleeping(end);
    for (;;) {
      PumpEvents();
      screen_.Present();
      OpenSpeakerOnce();
      const uint64_t now = Now();
      if (now >= end) {
        // What the machine overslept is not the program's time.
        overslept_ = now - programEnd;
        return;
      }
      const uint64_t left = end - now;
      if (left < kFineSleepMicros) {
        std::this_thread::sleep_for(std::chrono::microseconds(left));
        continue;
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>((left - kFineSleepMicros / 2) / 1000))) {
        Handle(event);
      }
    }
  }

  void WaitForKey() override {
    speaker_.Send();
    if (PumpEvents()) return;
    screen_.Present();
    OpenSpeakerOnce();
    SDL_Event event;
    if (SDL_WaitEvent(&event)) Handle(event);
    PumpEvents();
  }

  bool OpenScreen(int width, int height, const std::array<DacColour, 16>& palette) override {
    return screen_.Open("entrybox", width, height, palette);
  }
  void ScreenChanged() override {
    speaker_.Send();
    screen_.Changed();
  }
  void CloseScreen() override {
    speaker_.Send();
    screen_.Close();
  }

  void Speaker(unsigned hz) override { speaker_.Tone(Now(), ProgramMicros(), hz); }
  void Beep() override { speaker_.Beep(Now(), ProgramMicros()); }

  void ProgramEnding(int) override {
    screen_.Present();
    speaker_.Drain();
  }

  // Releases the window and the audio device.
  void Shutdown() {
    speaker_.Close();
    screen_.Close();
  }

 private:
  // The speaker is opened once, when the first frame is on the screen, so that looking for an
  // audio device (which takes milliseconds, and more when there is none) never delays it. Keys
  // reach the program only after that, and with them the first tone. A run without a display
  // needs no speaker either.
  void OpenSpeakerOnce() {
    if (speakerTried_ || !screen_.IsOpen()) return;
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
      throw HostStop{kStoppedFromOutside};
    }
    return any;
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        throw HostStop{kStoppedFromOutside};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw HostStop{kStoppedFromOutside};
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
      default:
        break;
    }
  }

  void Act(const std::vector<KeyAction>& actions) {
    for (const KeyAction& action : actions) {
      if (DeliverKey(action)) continue;
      if (action.kind == KeyAction::Kind::kToggleFullscreen) screen_.ToggleFullscreen();
    }
  }

  // The program's clock: the host's, less what sleeps overslept (the time the program meant to
  // sleep passes exactly; the time it runs or waits for keys passes as it does).
  uint64_t ProgramMicros() { return Now() - overslept_; }

  HostClock clock_;
  uint64_t overslept_ = 0;  // host time the program's sleeps lasted beyond what it asked
  SdlScreen screen_;
  SdlSpeaker speaker_;
  PcKeyboard keyboard_;
  bool speakerTried_ = false;
};

constexpr const char* kSummary =
    "Runs the entry box demonstration in a window. The program reads EGAVGA.BGI and LITT.CHR\n"
    "from its data folder (--dir); the terminal is the text screen.";

constexpr const char* kEpilogue =
    "Keys the host takes (the program never sees them):\n"
    "  Alt+Enter             switch between the window and full screen\n"
    "  Ctrl+Pause            the PC's Ctrl+Break (also Ctrl+Scroll Lock)\n"
    "\n"
    "Exit status: 0 after Escape; 1 when graphics fail to start (\"BGI Error\" line, also\n"
    "without a display); 203 when the heap is exhausted (\"Runtime error\" line); 255 after\n"
    "Ctrl+Break, a closed window, SIGINT or SIGTERM; 2 for a bad option.\n";

// The largest scale --scale takes.
constexpr int kMaxScale = 16;

// The message box's title, for a run without a terminal that ended badly.
constexpr const char* kEndedTitle = "entrybox ended";

struct WindowOptions {
  std::string dataDir;
  WindowStart start;
  bool noTerminal = false;
};

// The window host's command line; the program itself takes nothing.
CommandLine WindowCommandLine(WindowOptions& options) {
  CommandLine line;
  line.program = "entrybox";
  line.summary = kSummary;
  line.epilogue = kEpilogue;
  line.options = {
      {"--dir", "DIR", kDataFolderHelp,
       [&](const std::string& value) -> std::optional<std::string> {
         options.dataDir = value;
         return std::nullopt;
       }},
      {"--fullscreen", "", "start in full screen (Alt+Enter switches back)",
       [&](const std::string&) -> std::optional<std::string> {
         options.start.fullscreen = true;
         return std::nullopt;
       }},
      {"--scale", "N",
       "open the window at N times the screen (1 to 16; default: the largest\n"
       "that fits the desktop); it still follows the window's size after",
       [&](const std::string& value) -> std::optional<std::string> {
         const bool digits = !value.empty() && value.size() <= 2 &&
                             value.find_first_not_of("0123456789") == std::string::npos;
         const int scale = digits ? std::stoi(value) : 0;
         if (scale < 1 || scale > kMaxScale)
           return "--scale needs a whole number from 1 to 16, not '" + value + "'";
         options.start.scale = scale;
         return std::nullopt;
       }},
      {"--no-terminal", "",
       "there is no terminal (the desktop menu starts it so): when the program\n"
       "fails, its last lines are also shown in a message box",
       [&](const std::string&) -> std::optional<std::string> {
         options.noTerminal = true;
         return std::nullopt;
       }},
  };
  return line;
}

// Runs the program in the window; its exit code.
int RunInWindow(const WindowOptions& options, const std::function<void()>& program) {
  EnterDataFolder("entrybox", options.dataDir);
  WatchX11Errors(kStoppedFromOutside);
  // The events system also turns SIGINT and SIGTERM into a quit event; a hang-up (the terminal
  // closed) takes the same way out.
  std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "entrybox: cannot start SDL (%s)\n", SDL_GetError());
    return 1;
  }
  int code = 0;
  {
    WindowHost host(options.start);
    InstallHost(&host);
    code = RunProgram(program);
    std::fflush(stdout);
    host.Shutdown();
    InstallHost(nullptr);
  }
  SDL_Quit();
  return code;
}

}  // namespace

int HostMain(int argc, char** argv, const std::function<void()>& program) {
  WindowOptions options;
  if (const auto exit =
          ReadCommandLine(WindowCommandLine(options), argc, argv, std::cout, std::cerr)) {
    return *exit;
  }
  if (!options.noTerminal) return RunInWindow(options, program);
  // Without a terminal, a failure's lines would be lost: they are shown in a box as well.
  TextCopy copy;
  const int code = RunInWindow(options, program);
  copy.Finish();
  const std::string message = LastLinesMessage(code, copy.out(), copy.err());
  if (!message.empty()) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kEndedTitle, message.c_str(), nullptr)) {
      std::fprintf(stderr, "entrybox: cannot show the message box (%s)\n", SDL_GetError());
    }
  }
  return code;
}
