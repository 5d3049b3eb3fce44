// Measures a program from the outside, as a whole process, and prints one line of figures.
//
//   entrybox_measure exit COMMAND [ARGS...]
//     runs it to its end: "wall_ms=N max_rss_kib=N exit=N" (peak resident memory from wait4).
//   entrybox_measure frame [--idle SECONDS] COMMAND [ARGS...]
//     on the X display in DISPLAY, the milliseconds from its start to its first frame (the
//     first moment the top-left pixel of the first window it maps is not black) and its
//     resident memory then, and the moment it was started on the monotonic clock (for
//     bench/startmarks.cpp's marks): "first_frame_ms=N rss_kib=N start_ns=N"; with --idle,
//     after half a second to settle, the share of a processor it takes while left alone for
//     SECONDS (" idle_cpu_percent=N"), and how often its threads woke in that time, all of them
//     and its main thread alone, as the kernel counts a thread's voluntary context switches
//     (" idle_wakeups_per_s=N idle_main_wakeups_per_s=N"). Then it ends the program with
//     SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The monotonic clock (CLOCK_MONOTONIC on Linux), which the start marks read too.
using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The number after Field in a status file of /proc, such as the KiB of "VmRSS:"; -1 without it.
long StatusNumber(const std::string& file, const char* field) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// Processor time of all of PID's threads so far, in seconds (its CPU-time clock, exact to the
// nanosecond where /proc's counters tick in hundredths).
double CpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec now{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) return -1;
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// How many times PID's threads have given up the processor by themselves so far, to sleep or
// to wait (voluntary_ctxt_switches in /proc/PID/task/TID/status): all of them, and the main
// thread's alone. Each is a wake-up, once the thread runs again.
struct Wakeups {
  long all = 0;
  long main = 0;
};

Wakeups CountWakeups(pid_t pid) {
  Wakeups counted;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return {-1, -1};
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const long switches = StatusNumber(tasks + "/" + entry->d_name + "/status",
                                    "voluntary_ctxt_switches:");
    if (switches < 0) continue;  // a thread that ended meanwhile
    counted.all += switches;
    if (std::atol(entry->d_name) == pid) counted.main = switches;
  }
  closedir(dir);
  return counted;
}

int Fail(const char* why) {
  std::fprintf(stderr, "entrybox_measure: %s\n", why);
  return 1;
}

}  // namespace

pid_t Start(char** command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  return pid;
}

int MeasureExit(char** command) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(command);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return Fail("cannot run the command");
  std::printf("wall_ms=%.2f max_rss_kib=%ld exit=%d\n", MillisSince(start), usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}

int MeasureFrame(char** command, double idleSeconds) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(command);
  const auto giveUp = [pid](const char* why) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return Fail(why);
  };
  // The first window mapped on the root, then its top-left pixel until it is drawn.
  Window window = 0;
  while (window == 0) {
    while (window == 0 && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) window = event.xmap.window;
    }
    if (window != 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return Fail("the program ended without a window");
    if (MillisSince(start) > 20000) return giveUp("no window within 20 s");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  double frameMs = -1;
  for (;;) {
    XImage* pixel = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
    const bool drawn = pixel != nullptr && (XGetPixel(pixel, 0, 0) & 0xFFFFFF) != 0;
    if (pixel != nullptr) XDestroyImage(pixel);
    if (drawn) {
      frameMs = MillisSince(start);
      break;
    }
    if (MillisSince(start) > 20000) return giveUp("no frame within 20 s");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const long rss = StatusNumber("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
  std::printf(
      "first_frame_ms=%.1f rss_kib=%ld start_ns=%lld", frameMs, rss,
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()));
  if (idleSeconds > 0) {
    // Settle first: what follows the first frame (the rest of the start) is not idling.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = CpuSeconds(pid);
    const Wakeups wokeBefore = CountWakeups(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double cpu = CpuSeconds(pid);
    const Wakeups woke = CountWakeups(pid);
    std::printf(" idle_cpu_percent=%.3f idle_wakeups_per_s=%.1f idle_main_wakeups_per_s=%.1f",
                100.0 * (cpu - before) / idleSeconds,
                static_cast<double>(woke.all - wokeBefore.all) / idleSeconds,
                static_cast<double>(woke.main - wokeBefore.main) / idleSeconds);
  }
  std::printf("\n");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  XCloseDisplay(display);
  return 0;
}

int main(int argc, char** argv) {
  static constexpr const char* kUsage =
      "usage: entrybox_measure exit COMMAND [ARGS...] | frame [--idle SECONDS] COMMAND [ARGS...]";
  if (argc < 3) return Fail(kUsage);
  if (std::strcmp(argv[1], "exit") == 0) return MeasureExit(argv + 2);
  if (std::strcmp(argv[1], "frame") != 0) return Fail(kUsage);
  if (std::strcmp(argv[2], "--idle") == 0) {
    if (argc < 5) return Fail(kUsage);
    return MeasureFrame(argv + 4, std::atof(argv[3]));
  }
  return MeasureFrame(argv + 2, 0);
}
