// Keeping standard output and error aside in temporary files, and the message box's text.
#include "hosts/sdl/textcopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/kit/output/atomicfile.h"

namespace {

// An unlinked temporary file, open for reading and writing; -1 when none can be made.
int TemporaryFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/entrybox-text-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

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
  for (int i = 0; i < 2; ++i) {
    kept_[i] = TemporaryFile();
    saved_[i] = kept_[i] >= 0 ? fcntl(i + 1, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved_[i] >= 0) dup2(kept_[i], i + 1);
  }
}

TextCopy::~TextCopy() {
  Finish();
}

void TextCopy::Finish() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < 2; ++i) {
    if (saved_[i] >= 0) {
      dup2(saved_[i], i + 1);
      close(saved_[i]);
      text_[i] = ReadAll(kept_[i]);
      // What cannot be handed back still shows in the message box.
      WriteAll(i + 1, {reinterpret_cast<const uint8_t*>(text_[i].data()), text_[i].size()});
    }
    if (kept_[i] >= 0) close(kept_[i]);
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
