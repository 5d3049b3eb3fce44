// The DOS side of the run-time: the heap, the current directory, the program's end with an exit code from anywhere,
// and run-time errors. Program start (RunProgram) is in start.cpp, above every service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/port.h"

// Takes Size bytes from the heap into P; an exhausted heap ends the program with run-time
// error 203 (heap overflow).
void GetMem(void*& P, uint16_t Size);
// Gives the block P of Size bytes back to the heap.
void FreeMem(void* P, uint16_t Size);

// Takes Bytes from the heap for the run-time's own use (driver, fonts); false if too few free.
bool HeapTake(size_t bytes);
// Gives Bytes taken with HeapTake back.
void HeapGive(size_t bytes);
// Bytes the heap still has free. Only the tests ask: it is how they see that every block taken
// is given back.
size_t HeapFree();

// Where the file Name is found: in the DOS current directory unless Name is rooted on the host
// (IsRootedHostPath: "/x"; on Windows "C:\x", "C:x", "\\server\x" too).
std::string DosPath(const std::string& name);

// Ends the program with ExitCode: unwinds to RunProgram, releasing what the run holds.
[[noreturn]] void Halt(uint16_t ExitCode);
// Ends the program with "Runtime error NNN at SSSS:OOOO." on standard output and exit code NNN.
[[noreturn]] void RunError(uint8_t ErrorCode);

// What Halt throws; only RunProgram catches it, so the program's own code never sees it.
struct ProgramExit {
  int code;
};

// The run-time's start: an empty heap of HeapBytes.
void DosReset(size_t heapBytes);
// Gives back every block the run still holds, however it ended.
void DosReleaseAll();
