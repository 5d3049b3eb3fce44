// entrybox-play: the headless runner's command line. It reads a script, runs the program on
// the headless host in its data folder, writes the snapshots, the final screen and the
// trace, and exits with the program's exit code.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/headless/movie.h"
#include "hosts/kit/options/datafolder.h"
#include "hosts/kit/options/options.h"
#include "hosts/kit/output/atomicfile.h"
#include "hosts/kit/output/leftovers.h"
#include "hosts/kit/output/samefile.h"
#include "hosts/kit/output/standardoutput.h"
#include "hosts/kit/screen/png.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"
#include "hosts/kit/script/snapfile.h"
#include "platform/port.h"

namespace {

// Exit status for a bad script or an output file that cannot be written.
constexpr int kBadUsage = kBadCommandLine;

// The largest heap --heap takes.
constexpr long kMaxHeapBytes = 999999999;

constexpr const char* kSummary =
    "Runs the entry box demonstration on a memory screen with a virtual clock, driven by\n"
    "SCRIPT, a file of commands, or - for standard input (also without SCRIPT when standard\n"
    "input is no terminal: echo 'wait 0' | entrybox-play). The program reads EGAVGA.BGI and\n"
    "LITT.CHR from its data folder (--dir); the script's snaps go under the current directory\n"
    "(or --shots DIR). Every output's missing folders are made.";

constexpr const char* kEpilogue =
    "Script commands, one a line, spaces before it allowed (# starts a comment at the start\n"
    "of a line or after a space; blank lines are ignored; a tab counts as a space):\n"
    "  type TEXT             one key for each character of TEXT (printable ASCII)\n"
    "  key NAME              one key, with modifiers as Shift-, Ctrl-, Alt-: Enter, Esc,\n"
    "                        Backspace, Tab, Space, Left, Right, Up, Down, Home, End, PgUp,\n"
    "                        PgDn, Insert, Delete, F1-F12, Break, PrintScreen, A-Z, 0-9 and\n"
    "                        the US keys' punctuation (key Ctrl-C, key Shift-Tab,\n"
    "                        key Ctrl-Break); also by the names browsers and X give them:\n"
    "                        Escape, Return, PageUp, PageDown, Ins, Del, Pause, Print,\n"
    "                        ArrowLeft, ArrowRight, ArrowUp, ArrowDown, and Control- for Ctrl-\n"
    "  code N [SCAN]         a key with character code N and scan code SCAN (0-255)\n"
    "  wait MS               let the program run for MS ms of virtual time\n"
    "  pace MS               MS ms between the keys of each type command from here on\n"
    "  snap FILE.png         the screen as it is now, FILE.png a path inside the snap folder\n"
    "                        (not absolute, no '..', not through a link that leads out of\n"
    "                        it, not onto the script, a data file or another output)\n"
    "The program runs only inside a wait, so a script starts with wait 0: keys before the\n"
    "first wait are flushed by the entry box when it opens (as on DOS), and a snap before it\n"
    "is a black screen. A script has lines of at most 4096 bytes, at most 100000 keys and at\n"
    "most 1000000000 ms of waits in all.\n"
    "\n"
    "Exit status: the program's own (0 after Escape, 1 when graphics fail to start, 203 when\n"
    "the heap is exhausted, 255 after Ctrl-Break); 124 if the script ends while the program\n"
    "still runs; 2 for a bad option, a script that is bad or cannot be read, or an output\n"
    "(file or standard output) that cannot be written. SIGINT, SIGTERM and SIGHUP remove the\n"
    "outputs' temporary files and end the run by that signal.\n";

struct Options {
  std::string tracePath;
  std::string finalPath;
  std::string moviePath;
  size_t heapBytes = kDefaultHeapBytes;
  std::string dataDir;
  std::string shotsFolder;
  std::string scriptPath;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "entrybox-play: %s\n", message.c_str());
  return kBadUsage;
}

// The extensions of the image formats a name may suggest, lower case.
constexpr std::array<std::string_view, 7> kImageExtensions = {".png",  ".gif", ".jpg", ".jpeg",
                                                              ".webp", ".bmp", ".apng"};

// The lower-case extension of Path's file name ("" for none).
std::string ExtensionOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// An output file's name stored in Field: refused when empty, or when its extension names
// another image format than Format (".png"), which the file would not be.
TakeText ImageName(std::string& field, const std::string& option, const std::string& format) {
  return [&field, option, format](const std::string& value) -> std::optional<std::string> {
    if (value.empty()) return option + " needs a file name";
    const std::string extension = ExtensionOf(value);
    if (extension != format && std::find(kImageExtensions.begin(), kImageExtensions.end(),
                                         extension) != kImageExtensions.end()) {
      std::string name = format.substr(1);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return option + " writes a " + name + " file, which '" + value + "' does not name";
    }
    field = value;
    return std::nullopt;
  };
}

// What is wrong when two of the run's files are one: an output would overwrite another output
// or the script. Nothing when each is its own.
std::optional<std::string> SharedFile(const Options& options) {
  std::vector<std::pair<std::string, std::string>> files;  // what it is, its path
  if (options.scriptPath != "-") files.emplace_back("the script", options.scriptPath);
  for (const auto& [option, path] : {std::pair{"--trace", &options.tracePath},
                                     {"--final", &options.finalPath},
                                     {"--movie", &options.moviePath}}) {
    if (!path->empty() && *path != "-") files.emplace_back(option, *path);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (!SameFile(files[i].second, files[j].second)) continue;
      return files[j].first + " '" + files[j].second + "' is the same file as " + files[i].first +
             " '" + files[i].second + "'; give each output a file of its own";
    }
  }
  return std::nullopt;
}

// The runner's command line, read into Options.
CommandLine RunnerCommandLine(Options& options) {
  CommandLine line;
  line.program = "entrybox-play";
  line.operands = "[SCRIPT]";
  line.summary = kSummary;
  line.epilogue = kEpilogue;
  line.options = {
      DataFolderOption(options.dataDir),
      {"--trace", "FILE",
       "write the events one a line, MS EVENT (graphics on, graphics off,\n"
       "sound HZ, nosound, beep, exit CODE); - for standard output",
       StoreName(options.tracePath, "--trace needs a file name (or - for standard output)")},
      {"--final", "FILE.png", "write the graphics screen as it stood when the program ended",
       ImageName(options.finalPath, "--final", ".png")},
      {"--movie", "FILE.gif",
       "write the run as an animated GIF: a frame each time the screen\n"
       "changed, shown for the virtual time until the next, looping",
       ImageName(options.moviePath, "--movie", ".gif")},
      {"--shots", "DIR",
       "write the script's snaps under DIR (default: the current directory,\n"
       "made if missing); a snap's path is relative to it and cannot leave it",
       StoreName(options.shotsFolder, "--shots needs a folder name")},
      {"--heap", "BYTES", "the DOS heap's size (default 560000)",
       TakeNumber(options.heapBytes, 0, kMaxHeapBytes,
                  "--heap needs a number of bytes (0 to 999999999)")},
  };
  line.operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (!options.scriptPath.empty())
      return "one script only (got '" + options.scriptPath + "' and '" + arg + "')";
    options.scriptPath = arg;
    return std::nullopt;
  };
  line.done = [&]() -> std::optional<std::string> {
    // As a filter: a script piped or redirected in needs no name.
    if (options.scriptPath.empty() && !isatty(STDIN_FILENO)) options.scriptPath = "-";
    if (options.scriptPath.empty()) {
      return "no script given (name a file, or - or a pipe for standard input)";
    }
    return SharedFile(options);
  };
  return line;
}

// Where the trace goes as the run makes it: a file put in place at the end, or standard
// output after the program's own output (kept in a temporary file until then).
class TraceWriter {
 public:
  // False, with Reason, when the file cannot be started (its folders are made first).
  bool Open(const std::string& path, std::string& reason) {
    if (path != "-") return MakeFolderFor(path, reason) && file_.Open(path, reason);
    spool_ = std::tmpfile();
    if (spool_ == nullptr) reason = std::strerror(errno);
    return spool_ != nullptr;
  }
  void Add(const TraceEvent& event) {
    const std::string line = FormatTraceEvent(event);
    if (spool_ != nullptr) {
      std::fputs(line.c_str(), spool_);
    } else {
      file_.Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
    }
  }
  // Puts the trace in place; false, with Reason, when it cannot be written.
  bool Finish(std::string& reason) {
    if (spool_ == nullptr) return file_.Commit(reason);
    bool copied = std::fflush(spool_) == 0 && !std::ferror(spool_);
    std::rewind(spool_);
    char buffer[16384];
    for (size_t got; copied && (got = std::fread(buffer, 1, sizeof buffer, spool_)) > 0;) {
      copied = std::fwrite(buffer, 1, got, stdout) == got;
    }
    copied = copied && !std::ferror(spool_) && std::fflush(stdout) == 0;
    if (!copied) reason = std::strerror(errno);
    return copied;
  }
  ~TraceWriter() {
    if (spool_ != nullptr) std::fclose(spool_);
  }

 private:
  AtomicFile file_;
  std::FILE* spool_ = nullptr;
};

}  // namespace

int HostMain(int argc, char** argv, const std::function<void()>& program) {
  Options options;
  if (const auto exit =
          ReadCommandLine(RunnerCommandLine(options), argc, argv, std::cout, std::cerr)) {
    return *exit;
  }
  // Stopped by a signal, the run leaves no temporary file of an output behind.
  RemoveTemporariesOnSignals();
  const std::string name = options.scriptPath == "-" ? "standard input" : options.scriptPath;
  const ScriptFile script = OpenScriptFile(options.scriptPath);
  if (!script.fault.empty()) return Fail(ScriptFaultLine(name, {0, script.fault}));
  // A file is read through once before the program starts, so that its faults come first; a
  // pipe or a terminal can be read only once, and a fault in it is found when the run gets
  // there. Either way only the line being read is held, never the whole script.
  if (script.start >= 0) {
    ScriptReader check(script.fd);
    while (check.Next()) {
    }
    if (check.Fault()) return Fail(ScriptFaultLine(options.scriptPath, *check.Fault()));
    if (lseek(script.fd, script.start, SEEK_SET) != script.start) {
      return Fail(ScriptFaultLine(name, {0, std::strerror(errno)}));
    }
  }
  std::string reason;
  TraceWriter traceWriter;
  if (!options.tracePath.empty() && !traceWriter.Open(options.tracePath, reason)) {
    return Fail("cannot write '" + options.tracePath + "': " + reason);
  }

  const DataFolder data = EnterDataFolder("entrybox-play", options.dataDir);
  // What the script's snaps may not write over: the script, the data files, the run's outputs.
  SnapFolder snaps("entrybox-play", options.scriptPath, options.shotsFolder);
  if (options.scriptPath != "-") snaps.Keep(options.scriptPath, "the script being played");
  for (const char* file : kDataFiles) {
    snaps.Keep((data.folder / file).string(), std::string("the data file ") + file);
  }
  for (const auto& [path, option] : {std::pair{options.tracePath, "--trace"},
                                     {options.finalPath, "--final"},
                                     {options.moviePath, "--movie"}}) {
    if (!path.empty() && path != "-") snaps.Keep(path, std::string("the ") + option + " file");
  }
  const SnapHandler writeSnap = [&](const ScriptStep& step, const PalettePng& shot) {
    return snaps.Write(step, shot);
  };
  ScriptReader steps(script.fd);
  const TraceSink trace = [&](const TraceEvent& event) {
    if (!options.tracePath.empty()) traceWriter.Add(event);
  };
  MovieMaker movie;
  std::vector<uint8_t> movieBytes;
  FrameHandler onFrame;
  if (!options.moviePath.empty()) {
    onFrame = [&](uint64_t micros, bool last) {
      movie.Screen(micros, TakeScreenShot());
      if (last) movieBytes = movie.Finish(micros);
    };
  }
  const PlayResult result =
      PlayScript(steps, program, writeSnap, trace, options.heapBytes, onFrame);
  if (result.scriptFault) {
    std::fflush(stdout);
    return Fail(ScriptFaultLine(options.scriptPath, *result.scriptFault));
  }
  // Checked at once, while the errno of the program's last flush of standard output is still
  // the one it left.
  const std::optional<std::string> outFault = StandardOutputFault();

  int status = result.exitCode;
  if (result.scriptRanOut) std::fprintf(stderr, "entrybox-play: %s\n", ScriptPlayer::kRanOutLine);
  // The program's own text says "BGI Error" or "Runtime error 203", or nothing when only the
  // font did not fit; this line says the heap was the cause.
  if (const size_t refused = HeapRefusedBytes()) {
    std::fprintf(stderr,
                 "entrybox-play: the heap was too small: a request for %zu bytes did not fit in "
                 "the DOS heap of %zu bytes (--heap)\n",
                 refused, options.heapBytes);
  }
  // The final screen and the movie go into folders made as the trace's and the snaps' are.
  if (!options.finalPath.empty() &&
      (!MakeFolderFor(options.finalPath, reason) ||
       !WritePalettePng(options.finalPath, result.finalScreen, &reason))) {
    std::fprintf(stderr, "entrybox-play: cannot write '%s': %s\n", options.finalPath.c_str(),
                 reason.c_str());
    status = kBadUsage;
  }
  if (!options.moviePath.empty()) {
    if (movieBytes.empty()) reason = "the GIF encoder failed";
    if (movieBytes.empty() || !MakeFolderFor(options.moviePath, reason) ||
        !WriteFileAtomically(options.moviePath, movieBytes, reason)) {
      std::fprintf(stderr, "entrybox-play: cannot write '%s': %s\n", options.moviePath.c_str(),
                   reason.c_str());
      status = kBadUsage;
    }
  }
  if (!options.tracePath.empty() && !traceWriter.Finish(reason)) {
    const std::string what = options.tracePath == "-" ? "the trace" : "'" + options.tracePath + "'";
    std::fprintf(stderr, "entrybox-play: cannot write %s: %s\n", what.c_str(), reason.c_str());
    status = kBadUsage;
  }
  // What the program wrote in text mode must have reached standard output.
  if (outFault) status = Fail(*outFault);
  return status;
}
