// Driving the real window for tests: a private Xvfb server, the program's top-level window on
// it (found by name, grabbed, closed, resized, focused), real key and button events through
// xdotool and the X selections held by xclip; the child processes (tests/testkit/process.h)
// come with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/kit/screen/png.h"
#include "tests/testkit/process.h"

struct _XDisplay;  // Xlib's connection (its Display), kept out of the suites

// A window on the X server (an Xlib Window id).
using XWindow = unsigned long;

// A grabbed window's contents.
struct RgbImage {
  int width = 0, height = 0;  // size in pixels
  std::vector<uint8_t> rgb;   // red, green, blue for each pixel, row by row from the top
};

// The integer scale a window of Width x Height shows the 640 x 480 screen at.
int WindowScale(int width, int height);

// The 640 x 480 screen read out of a grabbed window, or why there is none.
struct Unscaled {
  std::optional<PalettePng> screen;  // colour numbers in Palette, when the window shows one
  std::string why;                   // what is wrong with the window when it does not
};

// Reads the screen out of Image: at WindowScale, centred, every pixel of each s x s block one
// colour of Palette, and everything around it black.
Unscaled Unscale(const RgbImage& image, const std::vector<PngRgb>& palette);

// The grabbed window as a palette image, to be written out and looked at; nothing when it has
// more than 256 colours.
std::optional<PalettePng> AsPalettePng(const RgbImage& image);

// A private Xvfb (1920 x 1200, 24 bits, no TCP) on a display number it picks itself, with an
// Xlib connection to it; the server is killed at the end of the scope.
class XDisplay {
 public:
  // Starts the server and connects to it; error() says why when that fails.
  XDisplay();
  // Disconnects and kills the server.
  ~XDisplay();
  // Not copied: one server is killed once.
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Empty when the server runs and is connected; otherwise what went wrong.
  const std::string& Error() const { return error_; }
  // The display's name, e.g. ":3", for DISPLAY.
  const std::string& Name() const { return name_; }

  // The viewable top-level windows whose WM_NAME or _NET_WM_NAME is Title (under a window
  // manager: the programs' windows in the frames it made).
  std::vector<XWindow> TopLevels(const std::string& title);
  // Whether a window manager runs on the display (someone redirects the root's children).
  bool HasWindowManager();
  // The first of TopLevels(Title) once there is one, polled up to Timeout; 0 when none came.
  XWindow WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  // The window's whole contents as they are on the screen now; nothing when it cannot be read
  // (not viewable, gone, or partly off the screen).
  std::optional<RgbImage> Grab(XWindow window);
  // Asks the window to close as a window manager does: a WM_PROTOCOLS ClientMessage holding
  // WM_DELETE_WINDOW. False when the window does not take that protocol or the send fails.
  bool Close(XWindow window);
  // Destroys the window from outside, as xdotool windowclose does; false on an X error.
  bool Destroy(XWindow window);
  // Closes the connection of the window's client, as xkill does; false on an X error.
  bool KillClient(XWindow window);
  // Disconnects and kills the server now, as a display that dies under its clients; nothing
  // else may be asked of the display after this.
  void StopServer();
  // Resizes the window to Width x Height; false on an X error.
  bool Resize(XWindow window, int width, int height);
  // The smallest size the window asks a window manager to keep it at (its WM_NORMAL_HINTS);
  // nothing when it asks for none.
  std::optional<std::pair<int, int>> MinimumSize(XWindow window);
  // Gives the window the input focus and waits up to Timeout until the server says it has it.
  bool Focus(XWindow window, std::chrono::milliseconds timeout);
  // Gives the keyboard focus to no window.
  void Unfocus();
  // Binds the key symbol named Keysym (e.g. "eacute") to a keycode that has none, so that
  // xdotool types it without changing the keyboard mapping while the program reads the key (a
  // race the program's side loses now and then); false when no keycode is free.
  bool BindSpareKey(const std::string& keysym);
  // Runs xdotool with Args on this display (DISPLAY, PATH, HOME and a UTF-8 locale, so that
  // non-ASCII text reads right): its exit code, or -1 when it did not end within 30 s.
  int XdoTool(const std::vector<std::string>& args);
  // Makes the bytes of TextFile the X selection Selection ("clipboard" or "primary"), held by
  // an xclip that runs until the returned process ends; it is returned once xclip reads the
  // selection back, nullptr when that does not happen within 20 s.
  std::unique_ptr<Process> HoldSelection(const std::string& selection, const std::string& textFile);

 private:
  // Whether an X error came since the last call, after waiting for the server's replies.
  bool Failed();

  std::string error_;                // why the display is not usable; empty when it is
  std::string name_;                 // ":N"
  std::unique_ptr<Process> server_;  // the Xvfb process
  _XDisplay* display_ = nullptr;     // the connection
};
