// What the program and the host write to standard output and error, kept aside for a run
// without a terminal (started from the desktop menu), so that its last lines can be shown in
// a message box. While a copy is kept, file descriptors 1 and 2 point at scratch files in the
// system's temporary folder, gone once closed; Finish passes everything on to the real ones,
// unchanged and each to its own, where there are any.
#pragma once

#include <string>

class TextCopy {
 public:
  // Starts keeping standard output and error aside; without a temporary file they stay as
  // they are and the copy stays empty.
  TextCopy();
  // Finishes if Finish was not called.
  ~TextCopy();
  TextCopy(const TextCopy&) = delete;
  TextCopy& operator=(const TextCopy&) = delete;

  // Gives the real standard output and error back, with what was written meanwhile.
  void Finish();
  // What was written to standard output and to standard error (after Finish).
  const std::string& Out() const { return text_[0]; }
  const std::string& Err() const { return text_[1]; }

 private:
  int saved_[2] = {-1, -1};  // the real descriptors 1 and 2 while the copy is kept
  int kept_[2] = {-1, -1};   // the temporary files
  std::string text_[2];
};

// The message box text for a run that ended with Code: the text screen's last lines (at most
// MaxLines of Out) and the host's lines (Err); empty when the run ended well (exit code 0, and
// not Troubled by a failure the code does not tell, such as a Print Screen that wrote nothing)
// or left nothing to show (a closed window).
std::string LastLinesMessage(int code, bool troubled, const std::string& out,
                             const std::string& err, size_t maxLines = 12);
