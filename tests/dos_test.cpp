// Tests of the DOS side of the run-time: the heap's limit and run-time errors, FreeMem giving
// memory back, Halt from deep inside the program, and a run's leftovers released before the next.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/kit/script/scriptedhost.h"
#include "platform/graph.h"
#include "platform/hostcall.h"
#include "tests/testkit/playkit.h"

namespace {

// ---- The heap ---------------------------------------------------------------------------

TEST(DosHeap, RunTimeErrorsPrintTheirLineAndEndTheProgram) {
  const struct {
    const char* name;
    void (*program)();
    const char* line;
    int code;
  } kCases[] = {
      {"a block larger than the heap",
       [] {
         // The run's heap is 1024 bytes, so this fails on the very first request, with nothing
         // else taken.
         void* p;
         GetMem(p, 2000);
       },
       "Runtime error 203 at 0000:0047.\n", 203},
      {"a block once the heap is used up",
       [] {
         // The first block takes all 1024 bytes, so even a single byte more has nowhere to go.
         void *p, *q;
         GetMem(p, 1024);
         GetMem(q, 1);
       },
       "Runtime error 203 at 0000:0047.\n", 203},
      {"freeing a block that was never taken",
       [] {
         // Real, writable storage, but its address never came from GetMem, which is what gives 204
         // rather than 203.
         static uint8_t block[8];
         FreeMem(block, 8);
       },
       "Runtime error 204 at 0000:0047.\n", 204},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    const PlayResult result = Play(c.program, 1024);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(result.exitCode, c.code);
    ASSERT_FALSE(result.trace.empty());
    EXPECT_EQ(result.trace.back().what, "exit " + std::to_string(c.code));
  }
}

TEST(DosHeap, FreeMemGivesTheBlockBack) {
  // These live outside the program so that they outlast the run and can be checked once Play has
  // returned.
  bool carriedOn{};
  size_t free[4];
  carriedOn = false;
  const PlayResult result = Play(
      [&] {
        free[0] = HeapFree();
        void* p;
        GetMem(p, 100);
        free[1] = HeapFree();
        FreeMem(p, 100);
        free[2] = HeapFree();
        // A block of 1000 leaves at most 24 of the 1024 bytes, so the second round would already
        // stop with error 203 if FreeMem kept anything back.
        for (int i = 0; i < 20; ++i) {  // twenty times the heap, a block at a time
          GetMem(p, 1000);
          // Touches the last byte of the block, index 999 of 1000, so the whole length asked for
          // must be usable.
          static_cast<uint8_t*>(p)[999] = 1;
          FreeMem(p, 1000);
        }
        void *a, *b;
        GetMem(a, 512);
        GetMem(b, 512);  // exactly the whole heap
        free[3] = HeapFree();
        carriedOn = true;
      },
      1024);
  EXPECT_EQ(result.exitCode, 0);
  // Set as the program's last step, so it shows that no GetMem or FreeMem ended the run early.
  EXPECT_TRUE(carriedOn);
  EXPECT_EQ(free[0], 1024u);
  EXPECT_EQ(free[1], 1024u - 104u);  // blocks come in multiples of 8 bytes
  EXPECT_EQ(free[2], 1024u);
  EXPECT_EQ(free[3], 0u);
}

TEST(DosHeap, WhatAHaltedRunHeldIsFreeForTheNextRun) {
  size_t free[4];
  bool carriedOn{};
  constexpr size_t kHeap = 40000;
  const PlayResult first = Play(
      [&] {
        void* p;
        GetMem(p, 20000);
        int16_t driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, ENTRYBOX_BUILD_DIR);
        SetTextStyle(SmallFont, HorizDir, 4);
        free[0] = HeapFree();
        // Stops with the block, the graphics driver and the font all still held: there is no
        // FreeMem or CloseGraph before it.
        Halt(3);
      },
      kHeap);
  EXPECT_EQ(first.exitCode, 3);
  // Less than 20000 left means graphics and the font took heap too, so the next run has more than
  // the plain block to get back.
  EXPECT_LT(free[0], kHeap - 20000);
  carriedOn = false;
  const PlayResult second = Play(
      [&] {
        free[1] = HeapFree();
        void* p;
        // Asks for the whole heap in one piece, which fails if anything from the halted run is
        // still held.
        GetMem(p, 40000);
        carriedOn = true;
      },
      kHeap);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(free[1], kHeap);
  EXPECT_TRUE(carriedOn);
}

// ---- Halt -------------------------------------------------------------------------------

// A host with nothing attached that records how the program ended.
class QuietHost : public Host {
 public:
  uint64_t Now() override { return 0; }
  void Sleep(uint64_t) override {}
  // Throwing is the only way out of a wait here, and 77 differs from the exit codes the Halt test
  // uses.
  void WaitForKey() override { throw HostStop{77}; }  // no key will ever come
  bool OpenScreen(int, int, const std::array<DacColour, 16>&) override { return true; }
  void ScreenChanged() override {}
  void CloseScreen() override {}
  void Speaker(unsigned) override {}
  void Beep() override {}
  void ProgramEnding(int code) override { endings.push_back(code); }

  std::vector<int> endings;
};

// How deep Descend went, and whether anything ran after its Halt.
struct Descent {
  uint16_t exitCode = 0;
  int depthReached = 0;
  bool carriedOn = false;
};

// Calls itself down to depth 200 and halts there, with 200 frames still open. The limit of 1000
// only matters if Halt came back: the recursion would then still end, and carriedOn would report
// it.
void Descend(int depth, Descent& descent) {
  descent.depthReached = depth;
  if (depth == 200) Halt(descent.exitCode);
  if (depth < 1000) Descend(depth + 1, descent);
  descent.carriedOn = true;  // never: Halt does not come back
}

TEST(DosHalt, HaltFromDeepInsideIsWhatRunProgramReturns) {
  for (const uint16_t code : {0, 1, 42, 203, 255}) {
    SCOPED_TRACE(code);
    QuietHost host;
    InstallHost(&host);
    Descent descent;
    descent.exitCode = code;
    const int returned = RunProgram([&] {
      Descend(1, descent);
      // Covers the outermost level as well: Halt must also skip the rest of the program body, not
      // just the frames of Descend.
      descent.carriedOn = true;
    });
    // The host is a local of this loop, so it is uninstalled before it goes out of scope.
    InstallHost(nullptr);
    EXPECT_EQ(returned, code);
    EXPECT_EQ(descent.depthReached, 200);
    EXPECT_FALSE(descent.carriedOn);
    // Exactly one entry: the host is told of the ending once, with the same code that RunProgram
    // returns.
    EXPECT_EQ(host.endings, std::vector<int>{code});
  }
}

TEST(DosHalt, AProgramThatReturnsEndsWith0AndAHostStopIsNotAnEnding) {
  QuietHost host;
  InstallHost(&host);
  EXPECT_EQ(RunProgram(+[] {}), 0);
  EXPECT_EQ(host.endings, std::vector<int>{0});
  // The loop has no exit of its own, so only the HostStop thrown by WaitForKey can end it, and its
  // 77 becomes the result.
  EXPECT_EQ(RunProgram(+[] {
              for (;;) CurrentHost().WaitForKey();
            }),
            77);
  // Still just the 0 of the first program: ProgramEnding was not called for the stopped one.
  EXPECT_EQ(host.endings, std::vector<int>{0});
  InstallHost(nullptr);
}

}  // namespace
