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
#include "hosts/kit/script/scripthelp.h"
#include "hosts/kit/script/snapfile.h"
#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/process.h"
#include "hosts/kit/system/streams.h"
#include "platform/port.h"

namespace {

// Exit status for a bad script or an output file that cannot be written.
constexpr int kBadUsage = kBadCommandLine;

// The largest heap --heap takes.
constexpr long kMaxHeapBytes = 999999999;

constexpr const char* kSummary =
    "Runs the entry box demonstration on a memory screen with a virtual clock, driven by "
    "SCRIPT, a file of commands, or - for standard input (also without SCRIPT when standard "
    "input is no terminal: echo 'wait 0' | entrybox-play). The program reads EGAVGA.BGI and "
    "LITT.CHR from its data folder (--dir); the script's snaps go under the current directory "
    "(or --shots DIR). Every output's missing folders are made.";

// The exit statuses, the program's own and the runner's.
HelpSection ExitStatusHelp() {
  HelpSection section;
  section.part = "EXIT_STATUS";
  section.heading = "Exit status:";
  section.intro = "the program's own, or the runner's 124 and 2.";
  section.items = {
      {"0", "after Escape"},
      {"1", "graphics failed to start",
       "The program wrote \"BGI Error: Graphics not initialized (use InitGraph)\" on standard "
       "output: the driver file is missing or malformed, or the heap too small for it."},
      {"203", "the heap was exhausted",
       "The program wrote \"Runtime error 203 at 0000:0047.\" on standard output."},
      {"255", "after Ctrl-Break"},
      {"124", "the script ran out while the program still ran",
       "One line on standard error says so."},
      {"2",
       "a bad option, a script that is bad or cannot be read, or an output (file or standard "
       "output) that cannot be written",
       "One line on standard error names the option, the script's line and what is wrong with "
       "it, or the output and the system's reason. A script in a file is read through before the "
       "program starts, so a bad line anywhere in it is told before the program runs; a script "
       "from a pipe or a terminal can be read only once, and a bad line there is told when the "
       "run reaches it (the snapshots taken before it stay; the trace and the final screen are "
       "not written). An output onto a pipe that nothing reads from is refused at once (\"it is "
       "a pipe that nothing reads from\"), never waited on."},
  };
  section.outro =
      "SIGINT, SIGTERM and SIGHUP (on Windows the console's Ctrl+C, Ctrl+Break and closing) "
      "remove the outputs' temporary files and end the run by that signal, as a program without "
      "a handler would end (a shell shows 130, 143 or 129), so that a loop over scripts stops at "
      "Ctrl+C; snapshots already written stay.";
  return section;
}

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
  std::string extension = PathText(FilePath(path).extension());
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
  Option dataFolder = DataFolderOption(options.dataDir);
  dataFolder.manual =
      "The script and the other outputs stay relative to the current directory, the snaps to "
      "the snap folder.";
  line.options = {
      dataFolder,
      {"--trace", "FILE",
       "write the events one a line, MS EVENT (graphics on, graphics off, sound HZ, nosound, "
       "beep, exit CODE); - for standard output",
       StoreName(options.tracePath, "--trace needs a file name (or - for standard output)"),
       "MS is the virtual time in ms, with decimals where needed; beep is a key that found the "
       "15-key buffer full. The events are written as they happen; with - they follow the "
       "program's own output."},
      {"--final", "FILE.png",
       "write the graphics screen as it stood when the program ended or left graphics mode, "
       "whichever came first",
       ImageName(options.finalPath, "--final", ".png")},
      {"--movie", "FILE.gif",
       "write the run as an animated GIF: a frame each time the screen changed, shown for the "
       "virtual time until the next, looping",
       ImageName(options.moviePath, "--movie", ".gif"),
       "The GIF opens in every browser and image viewer: the 16 colours are its palette, and "
       "each frame holds only the rectangle that changed (a cursor blink is a 9 x 1 frame). GIF "
       "counts in hundredths of a second: each frame's start is rounded, so that the delays add "
       "up to the run's length, and a change that another follows within 20 ms is shown with "
       "that one (browsers stretch shorter frames to a tenth of a second). The file is written "
       "whole at the end, or not at all."},
      {"--shots", "DIR",
       "write the script's snaps under DIR (default: the current directory, made if missing); a "
       "snap's path is relative to it and cannot leave it",
       StoreName(options.shotsFolder, "--shots needs a folder name")},
      {"--heap", "BYTES", "the DOS heap's size (default " + std::to_string(kDefaultHeapBytes) + ")",
       TakeNumber(options.heapBytes, 0, kMaxHeapBytes,
                  "--heap needs a number of bytes (0 to " + std::to_string(kMaxHeapBytes) + ")"),
       "The default is what a program of this size has free in 640 KiB. The driver, its "
       "4096-byte work buffer, the font and the entry box's 11962-byte screen save all come "
       "from it. When one does not fit, the program says what the DOS program says (the \"BGI "
       "Error\" line when the driver does not fit, \"Runtime error 203\" when the box's save "
       "does not, nothing when only the font does not and text comes in the 8 x 8 font), and "
       "one line on standard error tells what happened: entrybox-play: the heap was too small: "
       "a request for 4168 bytes did not fit in the DOS heap of 1000 bytes (--heap)."},
  };
  line.sections = {ScriptCommandsHelp(), KeyTableHelp(), ExitStatusHelp()};
  line.operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (!options.scriptPath.empty())
      return "one script only (got '" + options.scriptPath + "' and '" + arg + "')";
    options.scriptPath = arg;
    return std::nullopt;
  };
  line.done = [&]() -> std::optional<std::string> {
    // As a filter: a script piped or redirected in needs no name.
    if (options.scriptPath.empty() && !StandardInputIsTerminal()) options.scriptPath = "-";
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
    const int fd = OpenScratchFile();
    spool_ = fd < 0 ? nullptr : fdopen(fd, "w+b");
    if (spool_ == nullptr) {
      reason = std::strerror(errno);
      if (fd >= 0) close(fd);
    }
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
  TakeUtf8Arguments(argc, argv);
  StandardStreamsAsBytes();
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
    snaps.Keep(PathText(data.folder / file), std::string("the data file ") + file);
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
