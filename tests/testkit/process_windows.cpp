// Child processes for tests on Windows (under wine in the Windows build): programs started with
// CreateProcessW in a folder of their choosing, with an environment of their own and their
// standard streams on files, waited for with a time limit. Windows has no signals to send and
// no shell of POSIX's: Signal and Shell are for the POSIX suites alone.
#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "hosts/kit/system/filenames.h"
#include "tests/testkit/files.h"
#include "tests/testkit/process.h"

namespace fs = std::filesystem;

namespace {

// Arg quoted for CommandLineToArgvW and the C library's own parsing: in double quotes, a run
// of backslashes doubled before a quote (escaped) and at the end.
std::wstring QuotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++backslashes;
    if (i == arg.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(arg[i]);
  }
  return quoted + L"\"";
}

// Path (empty: NUL) opened to be inherited by a child, for reading or to be written anew.
HANDLE InheritedFile(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring name = path.empty() ? L"NUL" : FilePath(path).native();
  return CreateFileW(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ';');) {
    if (dir.empty()) continue;
    for (const char* extension : {"", ".exe"}) {
      const fs::path candidate = FilePath(dir + "\\" + program + extension);
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) return PathText(candidate);
    }
  }
  return "";
}

std::vector<std::string> ChildEnvironment() {
  // What a Windows program needs of its own besides PATH: where the system is, and where its
  // temporary folder is.
  std::vector<std::string> env;
  for (const char* name : {"PATH", "SYSTEMROOT", "WINDIR", "TEMP", "TMP", "USERPROFILE"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// ---- Process ------------------------------------------------------------------------------

Process::Process(const Options& options) {
  std::wstring commandLine = QuotedArgument(FilePath(options.program).native());
  for (const std::string& arg : options.args) {
    commandLine += L" " + QuotedArgument(FilePath(arg).native());
  }
  // The environment block: NAME=VALUE entries, each ended by a NUL, and one more at the end.
  std::wstring environment;
  for (const std::string& entry : options.env) environment += FilePath(entry).native() + L'\0';
  environment += L'\0';

  const HANDLE streams[] = {InheritedFile(options.in, false), InheritedFile(options.out, true),
                            InheritedFile(options.err, true)};
  bool opened = true;
  for (const HANDLE stream : streams) opened &= stream != INVALID_HANDLE_VALUE;
  if (opened) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams[0];
    startup.hStdOutput = streams[1];
    startup.hStdError = streams[2];
    PROCESS_INFORMATION child{};
    const std::wstring cwd = options.cwd.empty() ? std::wstring() : FilePath(options.cwd).native();
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                       cwd.empty() ? nullptr : cwd.c_str(), &startup, &child)) {
      CloseHandle(child.hThread);
      process_ = child.hProcess;
      pid_ = static_cast<pid_t>(child.dwProcessId);
    }
  }
  for (const HANDLE stream : streams) {
    if (stream != INVALID_HANDLE_VALUE) CloseHandle(stream);
  }
}

Process::~Process() {
  if (process_ == nullptr) return;
  if (!ended_) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10'000);
  }
  CloseHandle(process_);
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  if (ended_ || process_ == nullptr) return ended_;
  DWORD code = 0;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(process_, &code)) {
    ended_ = static_cast<int>(code);
  }
  return ended_;
}

// ---- Runs to the end ------------------------------------------------------------------------

Ran RunIn(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::string& stdinFile,
          const std::string& stdoutFile) {
  ScratchDir streams("run");
  const fs::path out = stdoutFile.empty() ? streams.Path() / "out" : dir / stdoutFile;
  const fs::path err = streams.Path() / "err";
  Ran ran;
  {
    Process child({program, args, env, PathText(dir), PathText(out), PathText(err), -1,
                   stdinFile.empty() ? "" : PathText(dir / stdinFile)});
    if (child.Started()) ran.status = child.Wait(std::chrono::milliseconds(120'000)).value_or(-1);
  }
  if (stdoutFile.empty()) ran.out = ReadText(out);
  ran.err = ReadText(err);
  return ran;
}

std::string Quoted(const fs::path& path) {
  return "\"" + PathText(path) + "\"";
}
