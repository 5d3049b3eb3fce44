// Measures a windowed program from the outside, on the X display in DISPLAY: starts it, and
// reports the milliseconds from the start to its first frame (the first moment the top-left
// pixel of the first window it maps is not black), its resident memory then, and optionally
// the processor time it takes while left alone afterwards; then ends it with SIGTERM.
//
// Usage: entrybox_firstframe [--idle SECONDS] COMMAND [ARGS...]
// Prints one line: "first_frame_ms=N rss_kib=N" and, with --idle, " idle_cpu_percent=N".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A number from /proc/PID/status ("VmRSS:", "VmHWM:"), in KiB.
long StatusKib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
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

int Fail(const char* why) {
  std::fprintf(stderr, "firstframe: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  double idleSeconds = 0;
  if (argc > 2 && std::strcmp(argv[1], "--idle") == 0) {
    idleSeconds = std::atof(argv[2]);
    first = 3;
  }
  if (first >= argc) return Fail("usage: entrybox_firstframe [--idle SECONDS] COMMAND [ARGS...]");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }
  // The first window mapped on the root, then its top-left pixel until it is drawn.
  Window window = 0;
  while (window == 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) window = event.xmap.window;
    if (MillisSince(start) > 20000) return Fail("no window within 20 s");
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
    if (MillisSince(start) > 20000) return Fail("no frame within 20 s");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const long rss = StatusKib(pid, "VmRSS:");
  std::printf("first_frame_ms=%.1f rss_kib=%ld", frameMs, rss);
  if (idleSeconds > 0) {
    // Settle first: what follows the first frame (the rest of the start) is not idling.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    std::printf(" idle_cpu_percent=%.3f", 100.0 * (CpuSeconds(pid) - before) / idleSeconds);
  }
  std::printf("\n");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  XCloseDisplay(display);
  return 0;
}
