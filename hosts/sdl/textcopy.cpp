// Keeping standard output and error aside in scratch files, and the message box's text.
#include "hosts/sdl/textcopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "hosts/kit/output/atomicfile.h"
#include "hosts/kit/system/streams.h"

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

TextCopy::TextCopy() {
  std::fflush(stdout);
  std::fflush(stderr);
  // A stream that is not open (a Windows program started from the desktop has none) is kept
  // all the same, with nothing to hand it back to; one that cannot be set aside stays as it is.
  for (int i = 0; i < 2; ++i) {
    kept_[i] = OpenScratchFile();
    if (kept_[i] < 0) continue;
    saved_[i] = DuplicateAside(i + 1);
    if (saved_[i] < 0 && errno != EBADF) {
      close(kept_[i]);
      kept_[i] = -1;
      continue;
    }
    dup2(kept_[i], i + 1);
  }
}

TextCopy::~TextCopy() {
  Finish();
}

void TextCopy::Finish() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < 2; ++i) {
    if (kept_[i] < 0) continue;
    text_[i] = ReadAll(kept_[i]);
    if (saved_[i] >= 0) {
      dup2(saved_[i], i + 1);
      close(saved_[i]);
      // What cannot be handed back still shows in the message box.
      WriteAll(i + 1, {reinterpret_cast<const uint8_t*>(text_[i].data()), text_[i].size()});
    } else {
      close(i + 1);
    }
    close(kept_[i]);
    saved_[i] = kept_[i] = -1;
  }
}

std::string LastLinesMessage(int code, bool troubled, const std::string& out,
                             const std::string& err, size_t maxLines) {
  if ((code == 0 && !troubled) || (out.empty() && err.empty())) return "";
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() > maxLines) lines.erase(lines.begin(), lines.end() - maxLines);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (!err.empty()) text += (text.empty() ? "" : "\n") + err;
  text += "\nExit code " + std::to_string(code) + ".";
  return text;
}
