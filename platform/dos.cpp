// The DOS side of the run-time: a size-limited heap, the current directory, and Halt and
// run-time errors unwinding to RunProgram.
#include "platform/dos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/hostcall.h"
#include "platform/hostfile.h"

namespace {

// Blocks are handed out in multiples of 8 bytes, as the original heap manager did.
size_t Rounded(size_t bytes) {
  return (bytes + 7) & ~size_t{7};
}

size_t heapSize = kDefaultHeapBytes;
size_t heapUsed = 0;
size_t heapRefused = 0;          // the first request this run that did not fit, in bytes
std::map<void*, size_t> blocks;  // live GetMem blocks, released when a run ends

// Where run-time error lines say the failure happened: the heap manager's entry in the
// program's code segment, which is all a failed allocation can name.
constexpr uint16_t kErrorSegment = 0x0000;
constexpr uint16_t kErrorOffset = 0x0047;

std::string dosDirectory;  // empty: the host process's current directory

// Notes a request of Bytes that did not fit, when it is the run's first.
void Refuse(size_t bytes) {
  if (heapRefused == 0) heapRefused = std::max<size_t>(bytes, 1);
}

}  // namespace

void SetDosDirectory(const std::string& folder) {
  dosDirectory = folder;
}

std::string DosPath(const std::string& name) {
  if (dosDirectory.empty() || IsRootedHostPath(name)) return name;
  return IsHostSeparator(dosDirectory.back()) ? dosDirectory + name : dosDirectory + "/" + name;
}

void DosReset(size_t heapBytes) {
  DosReleaseAll();
  heapSize = heapBytes;
  heapRefused = 0;
}

size_t HeapRefusedBytes() {
  return heapRefused;
}

void DosReleaseAll() {
  for (auto& [block, size] : blocks) std::free(block);
  blocks.clear();
  heapUsed = 0;
}

void GetMem(void*& P, uint16_t Size) {
  const size_t bytes = Rounded(Size);
  if (heapUsed + bytes > heapSize) Refuse(bytes);
  void* block = (heapUsed + bytes <= heapSize) ? std::malloc(bytes ? bytes : 1) : nullptr;
  if (!block) RunError(203);
  heapUsed += bytes;
  blocks[block] = bytes;
  P = block;
}

void FreeMem(void* P, uint16_t Size) {
  auto found = blocks.find(P);
  if (found == blocks.end()) RunError(204);  // invalid pointer operation
  (void)Size;
  heapUsed -= found->second;
  std::free(P);
  blocks.erase(found);
}

bool HeapTake(size_t bytes) {
  if (heapUsed + Rounded(bytes) > heapSize) {
    Refuse(Rounded(bytes));
    return false;
  }
  heapUsed += Rounded(bytes);
  return true;
}

void HeapGive(size_t bytes) {
  heapUsed -= std::min(heapUsed, Rounded(bytes));
}

size_t HeapFree() {
  return heapSize - heapUsed;
}

void Halt(uint16_t ExitCode) {
  std::fflush(stdout);
  CurrentHost().ProgramEnding(ExitCode);
  throw ProgramExit{ExitCode};
}

void RunError(uint8_t ErrorCode) {
  std::printf("Runtime error %03u at %04X:%04X.\n", ErrorCode, kErrorSegment, kErrorOffset);
  Halt(ErrorCode);
}
