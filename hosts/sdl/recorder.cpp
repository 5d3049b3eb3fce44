// The session recorder: key lines appended to a script as the keys happen.
#include "hosts/sdl/recorder.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>

#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/keyboard/pckeys.h"
#include "hosts/kit/output/atomicfile.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/system/files.h"

SessionRecorder::~SessionRecorder() {
  if (fd_ >= 0) close(fd_);
}

bool SessionRecorder::Open(const std::string& path, const std::string& version,
                           std::string& reason) {
  // The date and time in UTC, from the system clock's count since 1970 (which is UTC's).
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const year_month_day day{floor<days>(now)};
  const hh_mm_ss time{now - floor<days>(now)};
  char date[64];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", int{day.year()},
                unsigned{day.month()}, unsigned{day.day()}, static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  const std::string header = "# entrybox " + version + " recording, " + date +
                             "\n# Play it back: entrybox-play FILE, or entrybox --replay FILE\n";
  fd_ = CreateFileForAppending(
      path, std::span(reinterpret_cast<const uint8_t*>(header.data()), header.size()), reason);
  if (fd_ < 0) return false;
  path_ = path;
  written_ = header.size();
  return true;
}

std::string SessionRecorder::WaitUntil(uint64_t micros) {
  const uint64_t from = last_;
  last_ = std::max(last_, micros);
  return micros > from ? "wait " + Millis(micros - from) + "\n" : std::string();
}

void SessionRecorder::Key(const KeyAction& action, uint64_t micros) {
  if (fd_ < 0) return;
  Append(WaitUntil(micros) + Line(action) + "\n");
}

void SessionRecorder::Screenshot(const std::string& name, uint64_t micros) {
  if (fd_ < 0) return;
  // The script's own reader says whether a snap line names exactly this file: what it drops
  // (a comment, spaces at either end) or refuses must not change the file a replay writes.
  const std::string snap = "snap " + name + "\n";
  const ParsedScript parsed =
      ParseScript({reinterpret_cast<const uint8_t*>(snap.data()), snap.size()});
  const bool nameable = !parsed.error && parsed.steps.size() == 1 &&
                        parsed.steps[0].kind == ScriptStep::Kind::kSnap &&
                        parsed.steps[0].path == name;
  Append(WaitUntil(micros) + (nameable ? snap : "# a screenshot a script cannot name\n"));
}

void SessionRecorder::Close(uint64_t micros, const std::string& how) {
  if (fd_ < 0) return;
  // The last wait takes the script to where the session ended (none when that was the last
  // key's moment): a player lets the program go on at the script's last moment.
  Append(WaitUntil(micros) + "# " + how + "\n");
  if (fd_ >= 0) {
    SyncFile(fd_);
    close(fd_);
    fd_ = -1;
  }
}

std::string SessionRecorder::Line(const KeyAction& action) {
  if (action.kind == KeyAction::Kind::kBreak) return "key Ctrl-Break";
  const PcKey key = action.key;
  // A character its own key types, except those a line cannot hold after "type ".
  const std::optional<PcKey> typed = PcKeyForChar(key.code);
  if (typed && typed->scan == key.scan && key.code != ' ' && key.code != '#') {
    return std::string("type ") + static_cast<char>(key.code);
  }
  const std::string name = KeyNameFor(key);
  if (!name.empty()) return "key " + name;
  return "code " + std::to_string(key.code) + " " + std::to_string(key.scan);
}

std::string SessionRecorder::Millis(uint64_t micros) {
  std::string text = std::to_string(micros / 1000);
  if (const uint64_t rest = micros % 1000) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(rest));
    text += fraction;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

void SessionRecorder::Append(const std::string& text) {
  if (!WriteAll(fd_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
    const int error = errno;
    // A line cut short would make the script fail on it: the file ends at the last whole one.
    if (ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
      // Nothing more can be done about a file that can neither grow nor shrink.
    }
    std::fprintf(stderr, "entrybox: cannot write the recording '%s' (%s); it ends here\n",
                 path_.c_str(), std::strerror(error));
    close(fd_);
    fd_ = -1;
    failed_ = true;
    return;
  }
  written_ += text.size();
}
