// The host: the real machine around the emulated PC. It keeps time, shows the screen, plays the
// speaker and delivers keys (through BiosKeyStroke and BiosCtrlBreak). Exactly one host is
// installed while a program runs; the rest of platform/ reaches the outside world only here.
#pragma once

#include <array>
#include <cstdint>

#include "platform/driverfile.h"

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
  // The program is ending with Code; called once, before the unwinding reaches the entry point.
  virtual void ProgramEnding(int code) = 0;
};

// Makes Host the one the platform uses; nullptr uninstalls it.
void InstallHost(Host* host);
// The installed host.
Host& CurrentHost();
