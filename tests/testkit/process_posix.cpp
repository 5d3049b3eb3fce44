// Child processes for tests: fork/exec with an environment of their own, bounded waits, and
// commands through the shell.
#include "tests/testkit/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/testkit/files.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

}  // namespace

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // Without PATH the two usual system directories are searched. The first directory with a match
  // wins, in PATH order.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // A variable that is not set is left out, not passed on as empty.
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// ---- Process ------------------------------------------------------------------------------

Process::Process(const Options& options) {
  // Everything the child needs is made before fork: between fork and exec it only makes
  // system calls.
  std::vector<std::string> argStrings = {options.program};
  // All arguments are in place before pointers to them are taken: growing the vector afterwards
  // could move the strings and leave argv dangling.
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv, envp;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = options.env;
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  auto open = [](const std::string& path, int flags) {
    // O_CLOEXEC keeps these descriptors from staying open in the program; the copies dup2 makes on
    // 0, 1 and 2 do not carry the flag. The mode matters only when a file is created.
    return ::open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
  };
  const int in = open(options.in, O_RDONLY);
  const int out = open(options.out, O_WRONLY | O_CREAT | O_TRUNC);
  const int err = open(options.err, O_WRONLY | O_CREAT | O_TRUNC);
  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
  // When a stream cannot be opened there is no fork: pid_ stays -1 and Started() is false.
  if (in >= 0 && out >= 0 && err >= 0) pid_ = fork();
  if (pid_ == 0) {
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // The streams were opened before this, so their relative paths count from the parent's working
    // directory, not from cwd.
    if (cwd != nullptr && chdir(cwd) != 0) _exit(127);
    // Clears close-on-exec in the child's descriptor table alone; the parent's flag stays as it
    // was.
    if (options.keepFd >= 0) fcntl(options.keepFd, F_SETFD, 0);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and the flushing of stdio
    // buffers copied from the parent, which would write their contents twice.
    _exit(127);
  }
  // Only the parent gets here, and the child has its own copies of these descriptors.
  for (int fd : {in, out, err}) {
    if (fd >= 0) close(fd);
  }
}

Process::~Process() {
  // Asked first, so that a child with children of its own (node and its Chromium) ends them:
  // killed outright, it would leave them running.
  if (Signal(SIGTERM) && Wait(milliseconds(5'000))) return;
  // For a child that outlasted the 5 seconds; the wait then reaps it. For one already reaped, or
  // never started, Signal is false both times and nothing is sent.
  if (Signal(SIGKILL)) Wait(milliseconds(10'000));
}

std::optional<int> Process::Wait(milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Polls every 10 ms, since waitpid has no time limit of its own. The status can be collected
  // only once, so it is kept in ended_ and later calls return it at once. A timeout of 0 still
  // checks once.
  while (!ended_ && pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Exit code 3 gives 3; death by SIGKILL (9) gives -9.
      ended_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    } else if (done < 0 || Clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(milliseconds(10));
    }
  }
  return ended_;
}

bool Process::Signal(int signal) {
  // Once the child is reaped the system may give its id to another process, so ended_ has to bar
  // the signal.
  return pid_ > 0 && !ended_ && kill(pid_, signal) == 0;
}

// ---- Runs to the end ------------------------------------------------------------------------

Ran RunIn(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::string& stdinFile,
          const std::string& stdoutFile) {
  // Declared before the child, so the directory outlives it and is removed after the files in it
  // are read.
  ScratchDir streams("run");
  const fs::path out = stdoutFile.empty() ? streams.Path() / "out" : dir / stdoutFile;
  const fs::path err = streams.Path() / "err";
  Ran ran;
  {
    // The inner scope ends the child before its output is read: one that overran the two minutes
    // is stopped by the destructor here, and its status stays -1.
    Process child({program, args, env, dir.string(), out.string(), err.string(), -1,
                   stdinFile.empty() ? "" : (dir / stdinFile).string()});
    if (child.Started()) ran.status = child.Wait(milliseconds(120'000)).value_or(-1);
  }
  if (stdoutFile.empty()) ran.out = ReadText(out);
  ran.err = ReadText(err);
  return ran;
}

Ran Shell(const std::string& command) {
  Ran ran;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  // Appended by count, so NUL bytes in the output are kept.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.out.append(buffer, n);
  const int raw = pclose(pipe);
  // A shell killed by a signal gives -1 here, not minus the signal as Wait does.
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return ran;
}

std::string Quoted(const fs::path& path) {
  return std::string(1, '\'').append(path.string()).append(1, '\'');
}
