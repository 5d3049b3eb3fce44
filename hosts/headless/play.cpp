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
#include "hosts/kit/script.h"
#include "hosts/kit/hostmain.h"
#include "hosts/kit/png.h"

namespace {

constexpr const char* kUsage =
    "usage: entrybox-play [--trace FILE] [--final FILE.png] [--heap BYTES] SCRIPT\n"
    "SCRIPT is a file of commands, or - for standard input.\n";

// Exit status for a bad command line or script, and for a script that ran out.
constexpr int kBadUsage = 2;
constexpr int kScriptRanOut = 124;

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

// Reads the options; an error message on anything wrong.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--trace" || arg == "--final" || arg == "--heap") {
      if (!hasValue) return arg + " needs a value";
      const std::string value = argv[++i];
      if (arg == "--trace") options.tracePath = value;
      if (arg == "--final") options.finalPath = value;
      if (arg == "--heap") {
        const auto bytes = ParseBytes(value);
        if (!bytes) return "--heap needs a number of bytes (0 to 999999999), not '" + value + "'";
        options.heapBytes = *bytes;
      }
    } else if (arg == "-h" || arg == "--help") {
      return std::string();
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else if (options.scriptPath.empty()) {
      options.scriptPath = arg;
    } else {
      return "one script only (got '" + options.scriptPath + "' and '" + arg + "')";
    }
  }
  if (options.scriptPath.empty()) return "no script given";
  return std::nullopt;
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
  if (const auto error = ParseOptions(argc, argv, options)) {
    if (error->empty()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return Fail(*error);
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
    if (WritePalettePng(step.path, shot, &reason)) return true;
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
  if (!options.tracePath.empty()) {
    std::ofstream trace(options.tracePath, std::ios::binary);
    trace << FormatTrace(result.trace);
    if (!trace) {
      std::fprintf(stderr, "entrybox-play: cannot write '%s'\n", options.tracePath.c_str());
      status = kBadUsage;
    }
  }
  return status;
}
