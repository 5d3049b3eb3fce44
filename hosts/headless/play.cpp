// entrybox-play: the headless runner's command line. It reads a script, runs the program on
// the headless host in the current directory, writes the snapshots, the final screen and the
// trace, and exits with the program's exit code.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/kit/atomicfile.h"
#include "hosts/kit/hostmain.h"
#include "hosts/kit/options.h"
#include "hosts/kit/png.h"
#include "hosts/kit/script.h"

namespace {

// Exit status for a bad script or an output file that cannot be written, and for a script
// that ran out.
constexpr int kBadUsage = kBadCommandLine;
constexpr int kScriptRanOut = 124;

constexpr const char* kSummary =
    "Runs the entry box demonstration on a memory screen with a virtual clock, driven by\n"
    "SCRIPT, a file of commands or - for standard input. EGAVGA.BGI and LITT.CHR are read\n"
    "from the current directory.";

constexpr const char* kEpilogue =
    "Script commands, one a line (# starts a comment at the start of a line or after a\n"
    "space; blank lines are ignored; a tab counts as a space):\n"
    "  type TEXT             one key for each character of TEXT (printable ASCII)\n"
    "  key NAME              one key, with modifiers as Shift-, Ctrl-, Alt-: Enter, Esc,\n"
    "                        Backspace, Tab, Space, Left, Right, Up, Down, Home, End, PgUp,\n"
    "                        PgDn, Insert, Delete, F1-F12, Break, PrintScreen, A-Z, 0-9 and\n"
    "                        the US keys' punctuation (key Ctrl-C, key Shift-Tab, key Ctrl-Break)\n"
    "  code N [SCAN]         a key with character code N and scan code SCAN (0-255)\n"
    "  wait MS               let the program run for MS ms of virtual time\n"
    "  pace MS               MS ms between the keys of each type command from here on\n"
    "  snap FILE.png         the screen as it is now\n"
    "\n"
    "Exit status: the program's own (0 after Escape, 1 when graphics fail to start, 203 when\n"
    "the heap is exhausted, 255 after Ctrl-Break); 124 if the script ends while the program\n"
    "still runs; 2 for a bad option or script, or an output file that cannot be written.\n";

struct Options {
  std::string tracePath;
  std::string finalPath;
  size_t heapBytes = kDefaultHeapBytes;
  std::string scriptPath;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "entrybox-play: %s\n", message.c_str());
  return kBadUsage;
}

std::optional<size_t> ParseBytes(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return static_cast<size_t>(std::stoul(text));
}

// The runner's command line, read into Options.
CommandLine RunnerCommandLine(Options& options) {
  CommandLine line;
  line.program = "entrybox-play";
  line.operands = "SCRIPT";
  line.summary = kSummary;
  line.epilogue = kEpilogue;
  line.options = {
      {"--trace", "FILE",
       "write the events one a line, MS EVENT (graphics on, graphics off,\n"
       "sound HZ, nosound, beep, exit CODE); - for standard output",
       [&](const std::string& value) -> std::optional<std::string> {
         options.tracePath = value;
         return std::nullopt;
       }},
      {"--final", "FILE.png", "write the graphics screen as it stood when the program ended",
       [&](const std::string& value) -> std::optional<std::string> {
         options.finalPath = value;
         return std::nullopt;
       }},
      {"--heap", "BYTES", "the DOS heap's size (default 560000)",
       [&](const std::string& value) -> std::optional<std::string> {
         const auto bytes = ParseBytes(value);
         if (!bytes) return "--heap needs a number of bytes (0 to 999999999), not '" + value + "'";
         options.heapBytes = *bytes;
         return std::nullopt;
       }},
  };
  line.operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (!options.scriptPath.empty())
      return "one script only (got '" + options.scriptPath + "' and '" + arg + "')";
    options.scriptPath = arg;
    return std::nullopt;
  };
  line.done = [&]() -> std::optional<std::string> {
    if (options.scriptPath.empty()) return "no script given";
    return std::nullopt;
  };
  return line;
}

std::optional<std::vector<uint8_t>> ReadScript(const std::string& path) {
  if (path == "-") {
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(std::cin), {});
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int HostMain(int argc, char** argv, const std::function<void()>& program) {
  Options options;
  if (const auto exit =
          ReadCommandLine(RunnerCommandLine(options), argc, argv, std::cout, std::cerr)) {
    return *exit;
  }
  const auto bytes = ReadScript(options.scriptPath);
  if (!bytes)
    return Fail("cannot read script '" + options.scriptPath + "': " + std::strerror(errno));
  const ParsedScript script = ParseScript(*bytes);
  if (script.error) {
    return Fail(options.scriptPath + ":" + std::to_string(script.error->line) + ": " +
                script.error->message);
  }

  const SnapHandler writeSnap = [&](const ScriptStep& step, const PalettePng& shot) {
    std::string reason;
    if (MakeFolderFor(step.path, reason) && WritePalettePng(step.path, shot, &reason)) return true;
    std::fprintf(stderr, "entrybox-play: %s:%d: cannot write '%s': %s\n",
                 options.scriptPath.c_str(), step.line, step.path.c_str(), reason.c_str());
    return false;
  };
  const PlayResult result = PlayScript(script.steps, program, writeSnap, options.heapBytes);
  std::fflush(stdout);

  int status = result.exitCode;
  if (result.scriptRanOut) {
    std::fprintf(stderr, "entrybox-play: the script ended while the program was still running\n");
    status = kScriptRanOut;
  }
  std::string reason;
  if (!options.finalPath.empty() &&
      !WritePalettePng(options.finalPath, result.finalScreen, &reason)) {
    std::fprintf(stderr, "entrybox-play: cannot write '%s': %s\n", options.finalPath.c_str(),
                 reason.c_str());
    status = kBadUsage;
  }
  if (options.tracePath == "-") {
    std::fputs(FormatTrace(result.trace).c_str(), stdout);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "entrybox-play: cannot write the trace: %s\n", std::strerror(errno));
      status = kBadUsage;
    }
  } else if (!options.tracePath.empty()) {
    std::ofstream trace(options.tracePath, std::ios::binary);
    trace << FormatTrace(result.trace);
    if (!trace) {
      std::fprintf(stderr, "entrybox-play: cannot write '%s'\n", options.tracePath.c_str());
      status = kBadUsage;
    }
  }
  return status;
}
