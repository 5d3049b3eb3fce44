// Child processes for tests: programs started (fork/exec; CreateProcessW on Windows,
// process_windows.cpp) in a folder of their choosing, with an environment of their own and
// their standard streams on files, waited for with a time limit; and, on POSIX, signals sent
// to them and, for pipelines only a shell makes, commands run through the shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The absolute path of Program in a directory of PATH; empty when it is in none of them.
std::string FindOnPath(const std::string& program);

// The environment a child starts from, as NAME=VALUE entries: PATH and HOME as this process
// has them, and the sanitizers' options when set (so a sanitizer build's child reports as the
// suite does, its leak suppressions included).
std::vector<std::string> ChildEnvironment();

// A program running as a child process, killed and reaped at the end of its scope.
class Process {
 public:
  // How to start it.
  struct Options {
    std::string program;            // absolute path of the executable
    std::vector<std::string> args;  // the arguments after the program's name
    std::vector<std::string> env;   // the whole environment, NAME=VALUE entries
    std::string cwd;                // the working directory; empty keeps this process's
    std::string out, err;           // files for standard output and error; empty: /dev/null
    int keepFd = -1;                // a descriptor of ours the child keeps open, or -1 (POSIX)
    // The file for standard input; empty: /dev/null. (Its initializer lets the options be
    // written without it.)
    std::string in = "";
  };

  // Starts the program; started() says whether fork succeeded.
  explicit Process(const Options& options);
  // Ends the program if it still runs (SIGTERM, then SIGKILL after 5 s; on Windows it is
  // terminated), and reaps it.
  ~Process();
  // Not copied: one child is reaped once.
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Whether the child was started (an exec that fails shows as exit code 127).
  bool Started() const { return pid_ > 0; }
  // The child's process id.
  pid_t Pid() const { return pid_; }
  // Waits up to Timeout for the child to end: its exit code, or minus the signal that killed
  // it; nothing while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
#ifndef _WIN32
  // Sends Signal to the child if it has not been reaped; false otherwise.
  bool Signal(int signal);
#endif

 private:
  pid_t pid_ = -1;            // the child, or -1 when fork failed
  std::optional<int> ended_;  // how it ended, once reaped
#ifdef _WIN32
  void* process_ = nullptr;  // the child's handle, closed at the end
#endif
};

// How a program run to its end ended, and what it wrote.
struct Ran {
  int status = -1;       // its exit code, minus the signal that killed it, or -1 when it did not
                         // start or end in time
  std::string out, err;  // its standard output and error (Shell: error goes to the test's log)
};

// Runs Program with Args in the folder Dir, with Env as its whole environment and standard
// input from StdinFile (relative to Dir; empty: /dev/null), and waits for it up to two
// minutes, after which it is killed. Standard output goes to StdoutFile (relative to Dir) when
// one is named, and is kept in Ran::out otherwise.
Ran RunIn(const std::filesystem::path& dir, const std::string& program,
          const std::vector<std::string>& args,
          const std::vector<std::string>& env = ChildEnvironment(),
          const std::string& stdinFile = "", const std::string& stdoutFile = "");

#ifndef _WIN32
// Runs Command through the shell, which passes this process's whole environment on: its exit
// status and standard output.
Ran Shell(const std::string& command);
#endif

// Path in single quotes, for a shell command.
std::string Quoted(const std::filesystem::path& path);
