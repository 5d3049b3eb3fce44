// Tests of text typed for the user: the keys a text becomes (the US key table, line breaks and
// tabs, code page 437's upper half, what is skipped and the line that says so), and the paced
// typing that hands them to the PC only while its type-ahead buffer has room, with the BIOS's
// count of the keys waiting beneath it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/biosservices.h"
#include "hosts/kit/keyaction.h"
#include "hosts/kit/pacedtyping.h"
#include "hosts/kit/textkeys.h"
#include "platform/bios.h"
#include "platform/crt.h"
#include "tests/testkit/keys.h"
#include "tests/testkit/playkit.h"

namespace {

// ---- Text to keys ----------------------------------------------------------------------------

TEST(TextKeys, EachCharacterAsTheKeyThatTypesIt) {
  const struct {
    const char* name;
    std::string text;
    const char* keys;  // as tests/testkit/keys.h describes them
    size_t skipped;
  } kCases[] = {
      {"ASCII with its US keys' scan codes, shifted ones too", "aA1!~ ",
       "97/1E 65/1E 49/02 33/02 126/29 32/39", 0},
      {"line breaks of every kind are one Enter each, a tab is Tab", "a\r\nb\nc\rd\te",
       "97/1E 13/1C 98/30 13/1C 99/2E 13/1C 100/20 9/0F 101/12", 0},
      {"code page 437's upper half by its code, scan code 0", "\xc3\xa9\xe2\x96\x91\xc2\xa0",
       "130/00 176/00 255/00", 0},
      {"what the code page lacks, control characters and broken UTF-8 are skipped",
       "\xe2\x82\xac"
       "a\x01\x7f\xff"
       "b\xf0\x9f\x98\x80",
       "97/1E 98/30", 5},
      {"nothing", "", "", 0},
  };
  for (const auto& c : kCases) {
    const TextKeys typed = KeysForText(c.text);
    EXPECT_EQ(Describe(typed.keys), c.keys) << c.name;
    EXPECT_EQ(typed.skipped, c.skipped) << c.name;
    EXPECT_EQ(typed.beyond, 0u) << c.name;
  }
}

TEST(TextKeys, APasteTypesAtMostItsFirstCharactersAndSaysWhatItLeftOut) {
  const TextKeys some = KeysForText(
      "ab\xe2\x82\xac"
      "cd",
      3);
  EXPECT_EQ(Describe(some.keys), "97/1E 98/30");
  EXPECT_EQ(some.skipped, 1u);
  EXPECT_EQ(some.beyond, 2u);

  const TextKeys huge = KeysForText(std::string(kMostPastedCharacters + 10, 'x'));
  EXPECT_EQ(huge.keys.size(), kMostPastedCharacters);
  EXPECT_EQ(huge.beyond, 10u);

  EXPECT_EQ(PasteNote(KeysForText("abc")), "");
  EXPECT_EQ(PasteNote(KeysForText("a\xe2\x82\xac")),
            "1 pasted character is not in code page 437 and was skipped");
  EXPECT_EQ(PasteNote(KeysForText("\xe2\x82\xac\xe2\x9c\x93")),
            "2 pasted characters are not in code page 437 and were skipped");
  EXPECT_EQ(PasteNote(huge), "only the first 4096 characters of the paste were typed (10 more)");
  TextKeys both = huge;
  both.skipped = 3;
  EXPECT_EQ(PasteNote(both),
            "3 pasted characters are not in code page 437 and were skipped; only the first 4096 "
            "characters of the paste were typed (10 more)");
}

// ---- The buffer's count and the pace -----------------------------------------------------

std::vector<int> gCounts;
std::string gRead;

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

TEST(PacedTyping, HandsAKeyOnlyWhileTheBufferHasNoneWaitingAndABreakAtOnce) {
  gCounts.clear();
  gRead.clear();
  const PlayResult result = Play(+[] {
    PacedTyping typing;
    typing.Add(KeysForText("the quick brown fox").keys);
    const auto deliver = [](const KeyAction& action) { DeliverKey(action); };
    // However often it is fed, no more than one key waits, and each is read in turn.
    while (typing.Pending()) {
      typing.Feed(deliver);
      typing.Feed(deliver);
      gCounts.push_back(BiosKeysWaiting());
      gRead += static_cast<char>(ReadKey());
    }
    EXPECT_FALSE(typing.Feed(deliver));
    // A break goes in whatever waits, after the keys before it.
    typing.Add(KeysForText("ab").keys);
    typing.Add({KeyAction{KeyAction::Kind::kBreak, {}}});
    EXPECT_TRUE(typing.Feed(deliver));
    EXPECT_EQ(typing.Left(), 2u);
    gRead += static_cast<char>(ReadKey());
    typing.Feed(deliver);
    EXPECT_FALSE(typing.Pending());
    KeyPressed();  // the break ends the program here
    gRead += "not ended";
  });
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(gRead, "the quick brown foxa");
  EXPECT_EQ(gCounts, std::vector<int>(19, 1));
  EXPECT_EQ(Count(result, "beep"), 0);
}

}  // namespace
