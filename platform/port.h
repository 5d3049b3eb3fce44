// The emulated PC's one port to the outside, both ways. A host (a window, a browser page, the
// headless runner) implements Host, the real machine around the PC: time, sleeping, the
// screen, the speaker. It drives the PC only through the procedures below: it runs a program,
// delivers key strokes and breaks from the keyboard, and reads video memory and the palette to
// show them; a host that wants to know what the screen says in words may also watch the text
// the program draws. Each host offers HostMain, through which the program's entry point starts
// it. No host includes any other header of platform/: a host's include folder holds of
// platform/ only this header and the DacColour it needs (cmake/layers.cmake).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/formats/driverfile.h"

// ---- What the PC asks of its host ---------------------------------------------------------

class Host {
 public:
  virtual ~Host() = default;

  // Microseconds since the program started.
  virtual uint64_t Now() = 0;
  // Lets Micros microseconds pass without using the processor; keys may arrive meanwhile.
  virtual void Sleep(uint64_t micros) = 0;
  // Waits, without using the processor, until a key may have arrived.
  virtual void WaitForKey() = 0;

  // Shows the graphics screen (video memory of Width x Height in Palette); false: no display.
  virtual bool OpenScreen(int width, int height, const std::array<DacColour, 16>& palette) = 0;
  // Video memory changed; the host shows it the next time it waits.
  virtual void ScreenChanged() = 0;
  // Leaves graphics: the text screen the program started from is back.
  virtual void CloseScreen() = 0;

  // The speaker: a square wave of Hz, or silence for 0.
  virtual void Speaker(unsigned hz) = 0;
  // The BIOS's short beep for a key that found the type-ahead buffer full.
  virtual void Beep() = 0;

  // The platform is up and the program's first step comes next.
  virtual void ProgramStarting() {}
  // The program is ending with Code; called once, before the unwinding reaches RunProgram.
  virtual void ProgramEnding(int code) = 0;
};

// Makes Host the one the PC uses; nullptr uninstalls it.
void InstallHost(Host* host);

// ---- Running a program --------------------------------------------------------------------

// Free heap of a program this size in 640 KiB of conventional memory under DOS.
constexpr size_t kDefaultHeapBytes = 560000;

// Runs Program on the installed host the way DOS starts it: the run-time (a heap of HeapBytes),
// the keyboard and speaker services and the graphics kernel are brought up in that order, then
// Program runs; returns its exit code (0 when it returns normally).
int RunProgram(const std::function<void()>& program, size_t heapBytes = kDefaultHeapBytes);

// The size of the first request for heap memory that the last run's heap could not meet (the
// driver and its work buffer that InitGraph loads, a font, a block of GetMem), or 0 when it met
// every one: what a host tells beside the program's own text, which does not say it.
size_t HeapRefusedBytes();

// The DOS machine's current directory, where the program's files are found: Folder, or the
// host process's own current directory when Folder is empty (as it is until this is called).
// Chosen once, before the program starts.
void SetDosDirectory(const std::string& folder);

// What a host throws from inside a wait to stop the program from outside (a closed window, a
// finished script); RunProgram returns Code without telling the host the program ended.
struct HostStop {
  int code;  // what RunProgram returns
};

// ---- The host's entry point ---------------------------------------------------------------

// What every host offers the program's entry point (demo/main.cpp): it reads its own options,
// installs itself, runs Program and returns the exit code the process ends with; argc and argv
// are the process's own. Each executable links one host, and with it one HostMain.
int HostMain(int argc, char** argv, const std::function<void()>& program);

// ---- The keyboard -------------------------------------------------------------------------

// The keyboard interrupt: a key with character Code and scan code Scan goes into the
// type-ahead buffer, or, with the buffer full (15 keys), is dropped with a beep.
void BiosKeyStroke(uint8_t code, uint8_t scan);
// Ctrl-Break: empties the buffer, leaves a 0 key in it and raises the break flag.
void BiosCtrlBreak();

// The most keys the type-ahead buffer holds.
constexpr int kBiosBufferKeys = 15;
// Keys waiting in the type-ahead buffer now (0 to kBiosBufferKeys, unless the program moved
// the ring), for a host that types for the user (a paste) and must not overflow it.
int BiosKeysWaiting();

// ---- The screen ---------------------------------------------------------------------------

constexpr int kVideoMaxWidth = 640;   // widest mode the video memory holds
constexpr int kVideoMaxHeight = 480;  // tallest mode the video memory holds

// Video memory as a host reads it: one colour number (0..15) a pixel, Pitch bytes a row.
struct ScreenView {
  const uint8_t* pixels = nullptr;  // the top left pixel
  int width = 0, height = 0;        // the current mode's size (640 x 480 before any)
  int pitch = 0;                    // bytes from one row to the next
};

// Video memory now.
ScreenView VideoScreen();
// Rows of video memory, both included; none when Top > Bottom.
struct ScreenRows {
  int top = 0, bottom = -1;
};
// The rows of video memory drawn on since the last call (every row before the first, and after
// a mode is set or text is drawn), so that a host comparing the screen with what it shows need
// look at no others; the next call starts afresh.
ScreenRows VideoTakeChangedRows();
// The colours the DAC shows for colour numbers 0 to 15.
const std::array<DacColour, 16>& VideoPalette();

// ---- What the screen says -----------------------------------------------------------------

// Follows the text the program puts on the screen, for a description of it in words (what a
// screen reader reads): the PC tells it every string it draws and where, and every area it
// paints over, and knows nothing of who listens. Coordinates are the screen's pixels; text is
// in the PC's character set (code page 437).
class ScreenTextWatcher {
 public:
  virtual ~ScreenTextWatcher() = default;

  // Text was drawn (by OutTextXY, or a character by the BIOS teletype) in the box whose
  // top-left corner is (X, Y), Width x Height pixels (it may reach past the screen's edges).
  virtual void TextDrawn(int x, int y, int width, int height, std::string_view text) = 0;
  // The rectangle (X1, Y1)-(X2, Y2), corners included, was painted over as a whole (a bar, a
  // saved image put back), covering whatever text was there.
  virtual void AreaPainted(int x1, int y1, int x2, int y2) = 0;
  // Everything on the screen moved up by Pixels (the teletype scrolled at the bottom line).
  virtual void ScrolledUp(int pixels) = 0;
  // The screen holds no text any more: a graphics mode was set, or graphics ended.
  virtual void Cleared() = 0;
};

// Makes Watcher the one told of the screen's text; nullptr: nobody is.
void WatchScreenText(ScreenTextWatcher* watcher);
