// Program start: the PC brought up the way DOS starts a program (run-time, keyboard and
// speaker, graphics kernel, in that order), the program run, and everything it held given back
// however it ended. It sits above every service, so none of them needs to know it.
#include "platform/bios.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/hostcall.h"
#include "platform/video.h"

int RunProgram(const std::function<void()>& program, size_t heapBytes) {
  DosReset(heapBytes);
  BiosReset();
  VideoReset();
  CrtReset();
  GraphReset();
  int code = 0;
  try {
    CurrentHost().ProgramStarting();
    program();
    Halt(0);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const HostStop& stop) {
    code = stop.code;
  }
  GraphReset();
  DosReleaseAll();
  return code;
}
