// The DOS side of the run-time: the heap, the program's end with an exit code from anywhere,
// run-time errors, and the start-up that brings the platform up before a program runs.
#pragma once

#include <cstddef>
#include <cstdint>

// Free heap of a program this size in 640 KiB of conventional memory under DOS.
constexpr size_t kDefaultHeapBytes = 560000;

// Takes Size bytes from the heap into P; an exhausted heap ends the program with run-time
// error 203 (heap overflow).
void GetMem(void*& P, uint16_t Size);
// Gives the block P of Size bytes back to the heap.
void FreeMem(void* P, uint16_t Size);

// Takes Bytes from the heap for the run-time's own use (driver, fonts); false if too few free.
bool HeapTake(size_t bytes);
// Gives Bytes taken with HeapTake back.
void HeapGive(size_t bytes);
// Bytes the heap still has free.
size_t HeapFree();

// Ends the program with ExitCode: unwinds to RunProgram, releasing what the run holds.
[[noreturn]] void Halt(uint16_t ExitCode);
// Ends the program with "Runtime error NNN at SSSS:OOOO." on standard output and exit code NNN.
[[noreturn]] void RunError(uint8_t ErrorCode);

// Runs Program on the installed host the way DOS starts it: the run-time (a heap of HeapBytes),
// the keyboard and speaker services and the graphics kernel are brought up in that order, then
// Program runs; returns its exit code (0 when it returns normally).
int RunProgram(void (*Program)(), size_t heapBytes = kDefaultHeapBytes);

// What a host throws from inside a wait to stop the program from outside (a closed window, a
// finished script); RunProgram returns Code without telling the host the program ended.
struct HostStop {
  int code;  // what RunProgram returns
};
