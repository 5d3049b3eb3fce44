// Driving the real window for tests: Xvfb, Xlib requests on its windows, and xdotool.
#include "tests/testkit/xdisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>

#include "tests/testkit/files.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The size of the program's screen in its own pixels. WindowScale and Unscale derive the scale and
// the borders from it.
constexpr int kWidth = 640, kHeight = 480;

// The last X error's code, set by the handler below (Xlib's own handler would end the test).
int gXError = 0;

// Xlib calls this while it reads the server's replies, which may be long after the request that
// failed. It only notes the code, and a later error overwrites an earlier one; Failed() collects
// and clears it.
int RecordXError(Display*, XErrorEvent* event) {
  gXError = event->error_code;
  return 0;
}

// A colour component held under Mask in a pixel value, as 8 bits.
uint8_t Component(unsigned long pixel, unsigned long mask) {
  // An empty mask has no lowest bit: the shift below would be the full width of the type, which
  // C++ leaves undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long value = (pixel & mask) >> shift;
  // Wide components keep their top 8 bits; narrower ones are stretched so that their largest value
  // becomes 255. With 5 bits, 31 gives 31 * 255 / 31 = 255 and 16 gives 4080 / 31 = 131.
  return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

// An RGB colour as #RRGGBB.
std::string Hex(uint32_t rgb) {
  std::ostringstream text;
  // The padding keeps leading zeros, so 0x2a is written as #00002a.
  text << '#' << std::hex << std::setw(6) << std::setfill('0') << rgb;
  return text.str();
}

// A text property of Window as a string; empty when it has none.
std::string TextProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length is counted in 32-bit units, so at most 4096 bytes are read; a longer text is cut
  // there.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // Only properties made of 8-bit units are text. Data of another format leaves the string empty
    // but must still be freed.
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return text;
}

}  // namespace

// ---- Reading the screen out of a window ---------------------------------------------------

int WindowScale(int width, int height) {
  // The smaller of the two whole ratios lets the screen fit both ways: 1920 x 1200 gives min(3, 2)
  // = 2. A window too small for even one copy still counts as scale 1, so the result can be
  // divided by.
  return std::max(1, std::min(width / kWidth, height / kHeight));
}

// Walks over every pixel of the window rather than sampling one per block, so that a stray pixel
// in a border or inside a scaled block is found too. The first pixel that does not fit ends the
// reading and is named in the reason.
Unscaled Unscale(const RgbImage& image, const std::vector<PngRgb>& palette) {
  const int s = WindowScale(image.width, image.height);
  // The borders left by centring: a 1920 x 1200 window at scale 2 shows 1280 x 960, with left =
  // 320 and top = 120.
  const int left = (image.width - kWidth * s) / 2, top = (image.height - kHeight * s) / 2;
  std::ostringstream why;
  if (left < 0 || top < 0) {
    why << "a " << image.width << "x" << image.height << " window cannot show the whole screen";
    return {std::nullopt, why.str()};
  }
  std::map<uint32_t, uint8_t> colours;
  // Going from the last entry to the first lets the lowest number win when the palette holds a
  // colour twice. The screen then carries that number, whichever of the two the program drew with.
  for (size_t i = palette.size(); i-- > 0;) {
    colours[palette[i].r << 16 | palette[i].g << 8 | palette[i].b] = static_cast<uint8_t>(i);
  }
  auto rgbAt = [&image](int x, int y) {
    const uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  auto where = [&why](int x, int y, uint32_t rgb) {
    why << "pixel (" << x << "," << y << ") of the window is " << Hex(rgb);
  };

  PalettePng screen{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight), palette};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t rgb = rgbAt(x, y);
      const int sx = (x - left) / s, sy = (y - top) / s;
      // The comparisons with left and top are needed besides those on sx and sy, because integer
      // division rounds towards zero: at scale 2, x = left - 1 gives sx = -1 / 2 = 0 and would
      // pass for the first column.
      if (x < left || y < top || sx >= kWidth || sy >= kHeight) {
        if (rgb == 0) continue;
        where(x, y, rgb);
        why << " outside the " << s << "x scaled screen at (" << left << "," << top << ")";
        return {std::nullopt, why.str()};
      }
      // The top left pixel of the block stands for the whole block, and the others must equal it.
      const uint32_t corner = rgbAt(left + sx * s, top + sy * s);
      if (rgb != corner) {
        where(x, y, rgb);
        why << ", not the " << Hex(corner) << " of the rest of screen pixel (" << sx << "," << sy
            << ") at scale " << s;
        return {std::nullopt, why.str()};
      }
      const auto colour = colours.find(rgb);
      if (colour == colours.end()) {
        where(x, y, rgb);
        why << ", no colour of the palette";
        return {std::nullopt, why.str()};
      }
      screen.pixels[sy * kWidth + sx] = colour->second;
    }
  }
  return {std::move(screen), ""};
}

std::optional<PalettePng> AsPalettePng(const RgbImage& image) {
  PalettePng png{image.width, image.height, {}, {}};
  std::map<uint32_t, uint8_t> index;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const uint32_t rgb = image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2];
    // A new colour gets the next free number; for a known one emplace changes nothing and returns
    // the entry it has. For a 257th colour the cast wraps to 0, but the function returns below
    // before that number is used.
    auto [at, added] = index.emplace(rgb, static_cast<uint8_t>(png.palette.size()));
    if (added) {
      if (png.palette.size() == 256) return std::nullopt;
      png.palette.push_back({image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]});
    }
    png.pixels.push_back(at->second);
  }
  return png;
}

// ---- The X server -------------------------------------------------------------------------

XDisplay::XDisplay() {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    error_ = "no Xvfb on PATH: install xvfb and xdotool";
    return;
  }
  int ready[2];
  // Both ends close on exec, so programs started by other means do not inherit the pipe.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error_ = "no pipe for Xvfb";
    return;
  }
  // Xvfb writes the display number it took to the descriptor once it accepts connections.
  server_ = std::make_unique<Process>(Process::Options{
      xvfb,
      {"-displayfd", std::to_string(ready[1]), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"},
      ChildEnvironment(),
      "",
      "",
      "",
      ready[1]});
  // With our copy of the write end closed, the read below reports the end of the pipe if Xvfb
  // exits without writing, instead of waiting out the whole deadline.
  close(ready[1]);
  std::string number;
  const Clock::time_point deadline = Clock::now() + milliseconds(30'000);
  // The number may arrive in pieces, so it is complete only with its newline. The time left is
  // worked out anew each round, which keeps the 30 s a limit for the whole wait rather than for
  // each piece.
  while (server_->Started() && number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd fd{ready[0], POLLIN, 0};
    char chunk[16];
    if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t got = read(ready[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<size_t>(got));
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not report a display within 30 s";
    return;
  }
  // The text before the newline is the number: "3" and a newline give ":3".
  name_ = std::string(1, ':').append(number, 0, number.find('\n'));
  // Xlib has one error handler for the whole process, so it serves every XDisplay, and they share
  // the recorded code.
  XSetErrorHandler(RecordXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) error_ = "cannot connect to Xvfb on " + name_;
}

XDisplay::~XDisplay() {
  StopServer();
}

void XDisplay::StopServer() {
  // The connection is closed while the server still runs, since Xlib by default ends the process
  // when it finds a connection broken. Clearing the pointer keeps the destructor from closing it
  // again after an explicit StopServer.
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  if (server_ && server_->Signal(SIGTERM)) server_->Wait(milliseconds(10'000));
}

bool XDisplay::Destroy(XWindow window) {
  // Xlib only queues the request here; Failed() sends it and waits for the outcome. The other
  // requests that return !Failed() work the same way.
  XDestroyWindow(display_, window);
  return !Failed();
}

bool XDisplay::KillClient(XWindow window) {
  XKillClient(display_, window);
  return !Failed();
}

bool XDisplay::Failed() {
  // The round trip makes the server handle all that was sent, so any error has reached the handler
  // by now. False keeps queued events. The code is cleared after reading, so that an error is not
  // charged to the next request too.
  XSync(display_, False);
  const bool failed = gXError != 0;
  gXError = 0;
  return failed;
}

std::vector<XWindow> XDisplay::TopLevels(const std::string& title) {
  std::vector<XWindow> found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    return found;
  }
  const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
  const auto named = [&](Window window) {
    return TextProperty(display_, window, XA_WM_NAME) == title ||
           TextProperty(display_, window, netName) == title;
  };
  // Looks at two levels: the root's children and, where one does not carry the title itself, its
  // own children. Deeper windows are not searched.
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    if (named(children[i])) {
      found.push_back(children[i]);
      continue;
    }
    // Under a window manager, a program's window is a child of the frame it was put in.
    Window* inner = nullptr;
    unsigned int innerCount = 0;
    // The frame may have gone since the root was listed; it is then passed over.
    if (!XQueryTree(display_, children[i], &root, &parent, &inner, &innerCount)) continue;
    for (unsigned int j = 0; j < innerCount; ++j) {
      if (named(inner[j])) found.push_back(inner[j]);
    }
    if (inner != nullptr) XFree(inner);
  }
  if (children != nullptr) XFree(children);
  Failed();  // a window that went away meanwhile is simply not found
  return found;
}

bool XDisplay::HasWindowManager() {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes) &&
         (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

XWindow XDisplay::WaitForWindow(const std::string& title, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // The title is looked for before the time is checked, so even a timeout of 0 gets one try.
  do {
    const std::vector<XWindow> found = TopLevels(title);
    if (!found.empty()) return found.front();
    std::this_thread::sleep_for(milliseconds(20));
  } while (Clock::now() < deadline);
  return 0;
}

std::optional<RgbImage> XDisplay::Grab(XWindow window) {
  XWindowAttributes attributes;
  // A window that is not viewable is turned away here, because asking for its image would be an X
  // error.
  if (!XGetWindowAttributes(display_, window, &attributes) || Failed() ||
      attributes.map_state != IsViewable) {
    Failed();
    return std::nullopt;
  }
  XImage* image =
      XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr || Failed()) {
    if (image != nullptr) XDestroyImage(image);
    return std::nullopt;
  }
  RgbImage grabbed{image->width, image->height, {}};
  grabbed.rgb.resize(3 * static_cast<size_t>(image->width) * image->height);
  uint8_t* out = grabbed.rgb.data();
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // XGetPixel hides the image's byte order and pixel size, and the image's own masks tell
      // where each component lies.
      const unsigned long pixel = XGetPixel(image, x, y);
      *out++ = Component(pixel, image->red_mask);
      *out++ = Component(pixel, image->green_mask);
      *out++ = Component(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return grabbed;
}

bool XDisplay::Close(XWindow window) {
  const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
  const Atom remove = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  Atom* taken = nullptr;
  int count = 0;
  bool takesDelete = false;
  // The window lists the protocols it takes part in. Without WM_DELETE_WINDOW among them the
  // message would mean nothing to the program, so none is sent.
  if (XGetWMProtocols(display_, window, &taken, &count)) {
    takesDelete = std::find(taken, taken + count, remove) != taken + count;
    XFree(taken);
  }
  if (!takesDelete) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  // Format 32 makes Xlib take the data as longs, which is how the protocol's atom and time are
  // passed.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(remove);
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // Success means that the message was sent, not that the window has closed.
  return XSendEvent(display_, window, False, NoEventMask, &event) != 0 && !Failed();
}

bool XDisplay::Resize(XWindow window, int width, int height) {
  // A window manager may intercept this request and choose another size, so success does not prove
  // that the window has the size asked for.
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  return !Failed();
}

std::optional<std::pair<int, int>> XDisplay::MinimumSize(XWindow window) {
  XSizeHints hints{};
  long given = 0;
  const bool read = XGetWMNormalHints(display_, window, &hints, &given) != 0;
  // Failed() comes first so that an error is cleared whatever the other tests say. The flag must
  // be checked because hints can be present without a minimum size.
  if (Failed() || !read || (hints.flags & PMinSize) == 0) return std::nullopt;
  return std::pair{hints.min_width, hints.min_height};
}

bool XDisplay::Focus(XWindow window, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  do {
    // Asked again in every round, since the server refuses the focus to a window that is not
    // viewable yet. Failed() below clears that error, and the next round starts afresh.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    if (!Failed() && focused == window) return true;
    std::this_thread::sleep_for(milliseconds(20));
  } while (Clock::now() < deadline);
  return false;
}

void XDisplay::Unfocus() {
  // With the focus on None, the server discards key events until a new focus is set.
  XSetInputFocus(display_, None, RevertToNone, CurrentTime);
  XSync(display_, False);
}

bool XDisplay::BindSpareKey(const std::string& keysym) {
  const KeySym symbol = XStringToKeysym(keysym.c_str());
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(display_, &low, &high);
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (symbol == NoSymbol || map == nullptr) return false;
  int spare = 0;
  for (int code = high; code >= low && spare == 0; --code) {
    // The table holds perCode symbols for each keycode, starting at low: with low = 8 and perCode
    // = 7, keycode 10 starts at entry 14.
    const KeySym* syms = map + (code - low) * perCode;
    // A keycode is free only when none of its symbols is set. 0 can mean that none was found, as X
    // keycodes start at 8.
    if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; })) spare = code;
  }
  XFree(map);
  if (spare == 0) return false;
  std::vector<KeySym> syms(static_cast<size_t>(perCode), NoSymbol);
  syms[0] = symbol;
  // The second entry is the symbol typed with Shift. Left empty, X would treat a letter as a pair
  // of lower and upper case, and the key would give the other case in one of the two states.
  if (perCode > 1) syms[1] = symbol;
  XChangeKeyboardMapping(display_, spare, perCode, syms.data(), 1);
  return !Failed();
}

std::unique_ptr<Process> XDisplay::HoldSelection(const std::string& selection,
                                                 const std::string& textFile) {
  std::vector<std::string> env = ChildEnvironment();
  env.push_back("DISPLAY=" + name_);
  const std::string xclip = FindOnPath("xclip");
  // -quiet keeps it in the foreground, as the child we kill at the end.
  auto holder = std::make_unique<Process>(Process::Options{
      xclip, {"-selection", selection, "-quiet", "-i", textFile}, env, "", "", "", -1});
  // The selection must read back as exactly these bytes, so one left by an earlier holder with
  // other text is not mistaken for the new one.
  const std::string want = ReadText(textFile);
  const Clock::time_point deadline = Clock::now() + milliseconds(20'000);
  while (Clock::now() < deadline) {
    // Starting xclip does not mean that it owns the selection yet, so a second xclip asks for it
    // until the text comes back.
    const Ran back = RunIn(".", xclip, {"-selection", selection, "-o"}, env);
    if (back.status == 0 && back.out == want) return holder;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return nullptr;
}

int XDisplay::XdoTool(const std::vector<std::string>& args) {
  std::vector<std::string> env = ChildEnvironment();
  env.push_back("DISPLAY=" + name_);
  env.push_back("LC_ALL=C.UTF-8");
  Process xdotool({FindOnPath("xdotool"), args, env, "", "", "", -1});
  // A missing exit status after 30 s becomes -1, which callers see as a failure like any other
  // code that is not 0.
  return xdotool.Wait(milliseconds(30'000)).value_or(-1);
}
