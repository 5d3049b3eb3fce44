// Tests of the emulated BIOS and the keyboard service over it, each program run on the headless
// host under a script: the 15-key type-ahead ring, KeyPressed and ReadKey with keys that have
// no character code, emptying the buffer by its pointers, the count of the keys waiting in it,
// Ctrl-Break and the 15h/86h wait.
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entry/biosservices.h"
#include "hosts/kit/script/scriptedhost.h"
#include "platform/crt.h"
#include "tests/testkit/playkit.h"

namespace {

// What the program saw, in order: "P1"/"P0" for KeyPressed, "R" and the code for ReadKey.
std::string gLog;

void P() {
  gLog += KeyPressed() ? "P1 " : "P0 ";
}
void R() {
  const std::string key = std::to_string(ReadKey());  // a break ends the program in here
  gLog += 'R';
  gLog += key;
  gLog += ' ';
}

void Wait(uint32_t micros) {
  Registers r;
  r.AX = 0x8600;
  r.CX = static_cast<uint16_t>(micros >> 16);
  r.DX = static_cast<uint16_t>(micros);
  Intr(0x15, r);
}

// ---- The type-ahead ring ----------------------------------------------------------------

TEST(BiosKeyboard, TheBufferHolds15KeysAndBeepsForEveryOneMore) {
  const std::string kKeys = "ABCDEFGHIJKLMNOPQRS";
  for (const int typed : {14, 15, 16, 19}) {
    SCOPED_TRACE(typed);
    gLog.clear();
    const PlayResult result = Play(
        "type " + kKeys.substr(0, typed) + "\nwait 0\n", +[] {
          while (KeyPressed()) gLog += static_cast<char>(ReadKey());
        });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(gLog, kKeys.substr(0, std::min(typed, 15)));
    EXPECT_EQ(Count(result, "beep"), std::max(typed - 15, 0));
  }
}

TEST(BiosKeyboard, KeysComeInOrderAcrossTheEndOfTheRing) {
  // 30 keys in three batches of ten pass the ring's 16 slots twice.
  gLog.clear();
  const PlayResult result = Play(
      "type abcdefghij\nwait 10\ntype klmnopqrst\nwait 10\ntype uvwxyzABCD\nwait 10\n", +[] {
        for (int i = 0; i < 30; ++i) gLog += static_cast<char>(ReadKey());
      });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(gLog, "abcdefghijklmnopqrstuvwxyzABCD");
  EXPECT_EQ(Count(result, "beep"), 0);
}

TEST(BiosKeyboard, KeyPressedAndReadKeyWithAndWithoutCharacterCodes) {
  const struct {
    const char* name;
    const char* script;
    void (*program)();
    const char* log;
  } kCases[] = {
      {"KeyPressed leaves the key", "type x\nwait 0\n", [] { P(), P(), P(), R(), P(); },
       "P1 P1 P1 R120 P0 "},
      {"a key without a character code comes as 0, then its scan code",
       "key Left\ntype a\nwait 0\n", [] { P(), R(), P(), P(), R(), P(), R(), P(); },
       "P1 R0 P1 P1 R75 P1 R97 P0 "},
      {"raw buffer entries", "code 0 59\ncode 224 72\nwait 0\n", [] { R(), R(), R(), P(); },
       "R0 R59 R224 P0 "},
      {"the tail set to the head empties the buffer", "type abc\nwait 0\n",
       [] {
         R();
         MemW(0x40, 0x1C) = MemW(0x40, 0x1A);
         P();
       },
       "R97 P0 "},
      {"an owed scan code survives the emptying", "key F1\ntype ab\nwait 0\n",
       [] {
         R();
         MemW(0x40, 0x1C) = MemW(0x40, 0x1A);
         P(), R(), P();
       },
       "R0 P1 R59 P0 "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    gLog.clear();
    const PlayResult result = Play(c.script, c.program);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(gLog, c.log);
  }
}

// ---- The keys waiting -------------------------------------------------------------------

std::vector<int> gCounts;  // BiosKeysWaiting, as the program saw it

TEST(BiosKeysWaiting, CountsTheRingAcrossItsEndAndAfterAFlush) {
  gCounts.clear();
  // 12 keys, then 10 more after 10 were read: the tail passes the ring's end.
  const PlayResult result = Play(
      "type abcdefghijkl\nwait 1\ntype mnopqrstuv\nwait 1\n", +[] {
        gCounts.push_back(BiosKeysWaiting());
        for (int i = 0; i < 10; ++i) ReadKey();
        gCounts.push_back(BiosKeysWaiting());
        BiosDelay(1);
        gCounts.push_back(BiosKeysWaiting());
        FlushKeyboard();
        gCounts.push_back(BiosKeysWaiting());
        // A tail pointer outside the ring counts from the ring's start, as the keyboard interrupt
        // takes it: the head, 10 keys read, is 10 of the ring's 16 slots on, 6 short of the start.
        MemW(0x40, 0x1C) = 0x1234;
        gCounts.push_back(BiosKeysWaiting());
      });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(gCounts, (std::vector<int>{12, 2, 12, 0, 6}));
}

// ---- Ctrl-Break -------------------------------------------------------------------------

TEST(BiosKeyboard, CtrlBreakEndsTheProgramWithCaretCAtTheTopLeft) {
  const struct {
    const char* name;
    const char* script;
    void (*program)();
    uint64_t endMicros;
  } kCases[] = {
      {"at the next KeyPressed", "wait 0\nkey Ctrl-Break\nwait 0\n",
       [] {
         StartGraphics();
         Wait(1000);  // the break comes in here
         gLog += "waited ";
         P();
         gLog += "carried on";
       },
       1000},
      {"in a waiting ReadKey", "wait 5\nkey Ctrl-Break\nwait 0\n",
       [] {
         StartGraphics();
         gLog += "waited ";
         R();
         gLog += "carried on";
       },
       5000},
      {"with keys typed before it", "type abc\nkey Ctrl-Break\nwait 0\n",
       [] {
         StartGraphics();
         // The keys before the break are gone; one 0 entry is left in their place.
         const uint16_t head = MemW(0x40, 0x1A), tail = MemW(0x40, 0x1C);
         if (tail - head != 2 || MemW(0x40, head) != 0) gLog += "keys left ";
         gLog += "waited ";
         R();
         gLog += "carried on";
       },
       0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    gLog.clear();
    const PlayResult result = Play(c.script, c.program);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(gLog, "waited ");
    ASSERT_FALSE(result.trace.empty());
    EXPECT_EQ(result.trace.back().what, "exit 255");
    EXPECT_EQ(result.trace.back().micros, c.endMicros);
    // "^" and "C" in the first two 8 x 16 cells, in colour 7; nothing anywhere else.
    const PalettePng& screen = result.finalScreen;
    int ink[2] = {0, 0}, stray = 0;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const uint8_t v = screen.pixels[y * screen.width + x];
        if (v == 0) continue;
        if (x < 16 && y < 16 && v == 7) {
          ++ink[x / 8];
        } else {
          ++stray;
        }
      }
    }
    EXPECT_GT(ink[0], 0) << "no ^";
    EXPECT_GT(ink[1], 0) << "no C";
    EXPECT_EQ(stray, 0);
  }
}

// ---- The wait ---------------------------------------------------------------------------

TEST(BiosWait, Interrupt15Function86WaitsExactlyCxDxMicroseconds) {
  uint32_t waitedMicros{};
  uint16_t flags{};
  for (const uint32_t micros : {0u, 1u, 999u, 65535u, 65536u, 0x12345u, 1000000u}) {
    SCOPED_TRACE(micros);
    waitedMicros = micros;
    const PlayResult result = Play("wait 5000\n", [&] {
      Sound(100);
      Registers r;
      r.AX = 0x8600;
      r.CX = static_cast<uint16_t>(waitedMicros >> 16);
      r.DX = static_cast<uint16_t>(waitedMicros);
      r.Flags = kCarryFlag;
      Intr(0x15, r);
      flags = r.Flags;
      Sound(200);
      Wait(250);
      NoSound();
    });
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.trace.size(), 4u);
    EXPECT_EQ(result.trace[0].what, "sound 100");
    EXPECT_EQ(result.trace[0].micros, 0u);
    EXPECT_EQ(result.trace[1].what, "sound 200");
    EXPECT_EQ(result.trace[1].micros, micros);
    EXPECT_EQ(result.trace[2].what, "nosound");
    EXPECT_EQ(result.trace[2].micros, micros + 250);
    EXPECT_EQ(flags & kCarryFlag, 0);
  }
}

}  // namespace
